#include "install/option_block.h"

#include <gtest/gtest.h>

#include "theme/pref_notes.h"

namespace velum {
namespace {

constexpr const char* kTheme =
    "// theme\n"
    "user_pref(\"t.pos\", \"top\"); // top or bottom\n"
    "  user_pref(\"t.hide\", true);\r\n"
    "// user_pref(\"t.other\", true);\n"
    "user_pref(\"t.keep\", 1);";

TEST(OptionBlock, OneEffectiveLinePerPreference) {
  std::map<std::string, OptionSetting> chosen = {
      {"t.pos", OptionSetting{.text = "bot\"tom"}},
      {"t.hide", OptionSetting{.isSwitch = true, .on = false}},
      {"t.other", OptionSetting{.isSwitch = true, .on = true}}};
  std::string with = WithChosenOptions(kTheme, chosen);
  EXPECT_EQ(with, std::string("// theme\n") + std::string(kOverriddenMark) +
                      "user_pref(\"t.pos\", \"top\"); // top or bottom\n"
                      "  " +
                      std::string(kOverriddenMark) +
                      "user_pref(\"t.hide\", true);\r\n"
                      "// user_pref(\"t.other\", true);\n"
                      "user_pref(\"t.keep\", 1);\n" +
                      std::string(kChosenBlockStart) + "\n" +
                      "user_pref(\"t.hide\", false);\n"
                      "user_pref(\"t.other\", true);\n"
                      "user_pref(\"t.pos\", \"bot\\\"tom\");\n" +
                      std::string(kChosenBlockEnd) + "\n");
  // Setting again replaces the block; setting nothing takes it away.
  EXPECT_EQ(WithChosenOptions(with, chosen), with);
  EXPECT_EQ(WithChosenOptions(with, {}), std::string(kTheme) + "\n");
  EXPECT_EQ(WithoutChosenOptions(kTheme), kTheme);
  // The theme's marked line still tells its value and description.
  auto notes = ReadPrefNotes(with);
  EXPECT_EQ(notes["t.pos"].value, "\"top\"");
  EXPECT_EQ(notes["t.pos"].description, "top or bottom");
}

}  // namespace
}  // namespace velum
