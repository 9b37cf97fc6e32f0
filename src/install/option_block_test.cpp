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

// A theme line with more than the option on it stays active as it is.
TEST(OptionBlock, ASharedLineStaysActive) {
  const std::string theme = "user_pref(\"t.a\", true); user_pref(\"t.b\", 2);\n";
  std::map<std::string, OptionSetting> chosen = {
      {"t.a", OptionSetting{.isSwitch = true, .on = false}}};
  std::string with = WithChosenOptions(theme, chosen);
  EXPECT_EQ(with, theme + std::string(kChosenBlockStart) + "\nuser_pref(\"t.a\", false);\n" +
                      std::string(kChosenBlockEnd) + "\n");
  EXPECT_EQ(WithoutChosenOptions(with), theme);
}

// A block whose end line was taken out by hand: only velum's own lines for
// the options recorded go; the user's lines after them stay.
TEST(OptionBlock, ABlockWithoutItsEndKeepsTheUsersLines) {
  std::map<std::string, OptionSetting> written = {
      {"t.a", OptionSetting{.isSwitch = true, .on = false}}, {"t.c", OptionSetting{.text = "x"}}};
  const std::string own = "user_pref(\"mine\", \"x\");\n\n// note\nuser_pref(\"t.c\", 5);\n";
  const std::string text = "// theme\n" + std::string(kChosenBlockStart) +
                           "\nuser_pref(\"t.a\", false);\nuser_pref(\"t.c\", \"x\");\n" + own;
  EXPECT_EQ(WithoutChosenOptions(text, written), "// theme\n" + own);
  // Without the record, nothing but the start line goes.
  EXPECT_EQ(WithoutChosenOptions(text),
            "// theme\nuser_pref(\"t.a\", false);\nuser_pref(\"t.c\", \"x\");\n" + own);
}

}  // namespace
}  // namespace velum
