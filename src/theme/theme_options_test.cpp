#include "theme/theme_options.h"

#include <gtest/gtest.h>

#include <map>

namespace velum {
namespace {

std::vector<ThemeOption> sample() {
  StylesheetScan scan;
  ScanStylesheet(R"(
    @media -moz-pref("u.navbar.position", "bottom") {}
    @media -moz-pref("u.navbar.autohide") {}
    @media -moz-pref("u.wallpaper") or -moz-pref("u.wallpaper", "blue") {}
    @media -moz-pref("a.first") {}
  )",
                 scan);
  auto notes = ReadPrefNotes(
      "user_pref(\"u.navbar.position\", \"top\"); // top or bottom\n"
      "user_pref(\"u.navbar.autohide\", true);\n");
  return GatherThemeOptions(scan, notes);
}

TEST(ThemeOptions, KindsGroupsAndValues) {
  auto options = sample();
  ASSERT_EQ(options.size(), 4u);
  EXPECT_EQ(options[0].name, "a.first");
  EXPECT_EQ(options[0].group, "a");
  EXPECT_EQ(options[1].name, "u.wallpaper");
  EXPECT_EQ(options[1].kind, OptionKind::Text);
  EXPECT_EQ(options[1].values, std::vector<std::string>{"blue"});
  EXPECT_EQ(options[2].name, "u.navbar.autohide");
  EXPECT_EQ(options[2].kind, OptionKind::Switch);
  EXPECT_EQ(options[2].themeValue, (OptionSetting{.isSwitch = true, .on = true}));
  const ThemeOption& position = options[3];
  EXPECT_EQ(position.group, "u.navbar");
  EXPECT_EQ(position.kind, OptionKind::Choice);
  EXPECT_EQ(position.values, (std::vector<std::string>{"top", "bottom"}));
  EXPECT_EQ(position.description, "top or bottom");
}

// The values a theme's comment lists are choices too; a blank one never is.
TEST(ThemeOptions, ValuesFromCommentsAndNoBlankChoice) {
  StylesheetScan scan;
  ScanStylesheet(R"(
    @media -moz-pref("u.bookmarks.position", "right") {}
    @media -moz-pref("u.bookmarks.position", "center") {}
    @media -moz-pref("u.outline.color", "blue") {}
    @media -moz-pref("u.outline.color", "") {}
    @media -moz-pref("u.size", "big") {}
    @media -moz-pref("u.note", "a") {}
  )",
                 scan);
  auto notes = ReadPrefNotes(
      "user_pref(\"u.bookmarks.position\", \"center\"); // left right center\n"
      "user_pref(\"u.outline.color\", \"\"); // red, blue or none\n"
      "user_pref(\"u.size\", \"big\"); // small or tiny\n"
      "user_pref(\"u.note\", \"a\"); // a means (something) else\n");
  auto options = GatherThemeOptions(scan, notes);
  std::map<std::string, ThemeOption> byName;
  for (const auto& option : options) byName[option.name] = option;
  EXPECT_EQ(byName["u.bookmarks.position"].values,
            (std::vector<std::string>{"right", "center", "left"}));
  EXPECT_EQ(byName["u.outline.color"].values, (std::vector<std::string>{"blue", "red", "none"}));
  // A comment that names no tested value is no list of values.
  EXPECT_EQ(byName["u.size"].values, (std::vector<std::string>{"big"}));
  EXPECT_EQ(byName["u.note"].values, (std::vector<std::string>{"a"}));
  EXPECT_TRUE(ReadOptionValue(byName["u.bookmarks.position"], "left").ok());
}

// No comment describes it: the words of its name do, never a heading.
TEST(ThemeOptions, DescriptionFromTheNameRatherThanAHeading) {
  StylesheetScan scan;
  ScanStylesheet("@media -moz-pref(\"userChrome.autohide.tab_bar\") {}", scan);
  auto notes =
      ReadPrefNotes("// -- User Chrome --\n// user_pref(\"userChrome.autohide.tab_bar\", true);\n");
  auto options = GatherThemeOptions(scan, notes);
  ASSERT_EQ(options.size(), 1u);
  EXPECT_EQ(options[0].description, "autohide tab bar");
}

TEST(ThemeOptions, Lookup) {
  auto options = sample();
  auto exact = FindThemeOption(options, "u.navbar.position");
  ASSERT_TRUE(exact.ok());
  EXPECT_EQ((*exact)->name, "u.navbar.position");
  ASSERT_TRUE(FindThemeOption(options, "U.NavBar.Position").ok());

  struct Case {
    const char* typed;
    const char* error;
  };
  const std::vector<Case> cases = {
      {"navbar.position", "option \"navbar.position\" not found. did you mean u.navbar.position?"},
      {"u.navbar.positon",
       "option \"u.navbar.positon\" not found. did you mean u.navbar.position?"},
      {"u.navbar.a", "option \"u.navbar.a\" not found. did you mean u.navbar.autohide?"},
      {"zzz", "option \"zzz\" not found"},
  };
  for (const auto& c : cases) {
    auto r = FindThemeOption(options, c.typed);
    ASSERT_FALSE(r.ok()) << c.typed;
    EXPECT_EQ(r.error().text(), c.error);
  }
}

TEST(ThemeOptions, Values) {
  auto options = sample();
  const ThemeOption& position = options[3];
  const ThemeOption& autohide = options[2];
  const ThemeOption& wallpaper = options[1];
  EXPECT_EQ(*ReadOptionValue(position, "bottom"), OptionSetting{.text = "bottom"});
  auto bad = ReadOptionValue(position, "left");
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error().text(),
            "value \"left\" doesn't fit option u.navbar.position, which takes top or bottom");
  for (const char* on : {"on", "true", "Yes", "1"}) {
    EXPECT_EQ(*ReadOptionValue(autohide, on), (OptionSetting{.isSwitch = true, .on = true}));
  }
  for (const char* off : {"off", "false", "no", "0"}) {
    EXPECT_EQ(*ReadOptionValue(autohide, off), (OptionSetting{.isSwitch = true, .on = false}));
  }
  EXPECT_FALSE(ReadOptionValue(autohide, "maybe").ok());
  EXPECT_EQ(*ReadOptionValue(wallpaper, "anything"), OptionSetting{.text = "anything"});

  EXPECT_EQ(SettingFromPrefValue("false"), (OptionSetting{.isSwitch = true}));
  EXPECT_EQ(SettingFromPrefValue("\"a\\\"b\""), OptionSetting{.text = "a\"b"});
  EXPECT_EQ(SettingFromPrefValue("3"), OptionSetting{.text = "3"});
  EXPECT_EQ(SettingText(OptionSetting{.isSwitch = true, .on = true}), "on");
}

}  // namespace
}  // namespace velum
