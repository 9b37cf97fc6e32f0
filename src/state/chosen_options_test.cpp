#include "state/chosen_options.h"

#include <gtest/gtest.h>

namespace velum {
namespace {

TEST(ChosenOptions, TextRoundTrip) {
  std::map<std::string, ChosenOptions> records;
  records["abc.default"] = ChosenOptions{
      .theme = "ff-ultima",
      .values = {{"ultima.navbar.position", OptionSetting{.text = "bottom"}},
                 {"ultima.navbar.autohide", OptionSetting{.isSwitch = true, .on = true}},
                 {"x.looks.like.a.switch", OptionSetting{.text = "false"}},
                 {"x.odd: name", OptionSetting{.text = "a \"quoted\"\nline"}}}};
  records["other"] =
      ChosenOptions{.theme = "lepton",
                    .values = {{"userChrome.tab.box_shadow", OptionSetting{.isSwitch = true}}}};
  std::string text = EncodeChosenOptions(records);
  auto back = ParseChosenOptions(text);
  ASSERT_TRUE(back.has_value()) << text;
  ASSERT_EQ(back->size(), 2u);
  for (const auto& [profile, chosen] : records) {
    EXPECT_EQ(back->at(profile).theme, chosen.theme);
    EXPECT_EQ(back->at(profile).values, chosen.values) << text;
  }
  EXPECT_EQ(EncodeChosenOptions({}), "");
  EXPECT_TRUE(ParseChosenOptions("")->empty());
}

TEST(ChosenOptions, RefusesOtherFiles) {
  for (const char* text : {"- a\n- b\n", "p: [1, 2]\n", "p:\n  options: [x]\n", "{{{"}) {
    EXPECT_FALSE(ParseChosenOptions(text).has_value()) << text;
  }
}

}  // namespace
}  // namespace velum
