#include "commands/firefox_defaults.h"

#include <gtest/gtest.h>

#include "commands/option_profiles.h"
#include "support/testing.h"
#include "support/zip_builder.h"
#include "theme/theme_options.h"

namespace velum {
namespace {

using namespace velum::testing;

// A small stand-in for an installed Firefox: its two omni.ja archives with
// greprefs.js and the browser's defaults, the browser's values winning.
TEST(FirefoxDefaults, ReadFromOmniJa) {
  TempDir firefox;
  WriteTextFile(firefox / "omni.ja",
                BuildZip({{"greprefs.js",
                           "pref(\"browser.fullscreen.autohide\", false);\n"
                           "pref(\"layout.css.x\", 1);\n"},
                          {"modules/other.js", "pref(\"not.a.default\", true);\n"}}));
  WriteTextFile(firefox / "browser/omni.ja",
                BuildZip({{"defaults/preferences/firefox.js",
                           "pref(\"browser.fullscreen.autohide\", true);\n"
                           "pref(\"sidebar.visibility\", \"always-show\");\n"}}));
  auto defaults = FirefoxDefaultsIn(firefox.path());
  std::map<std::string, std::string> want = {{"browser.fullscreen.autohide", "true"},
                                             {"layout.css.x", "1"},
                                             {"sidebar.visibility", "\"always-show\""}};
  EXPECT_EQ(defaults, want);

  TempDir empty;
  EXPECT_TRUE(FirefoxDefaultsIn(empty.path()).empty());
  WriteTextFile(empty / "omni.ja", "not a zip");
  EXPECT_TRUE(FirefoxDefaultsIn(empty.path()).empty());
}

// Firefox's own preferences among a theme's options: marked, with Firefox's
// value when the profile sets none, an on/off default making them on/off
// and a text default one of the choices.
TEST(FirefoxDefaults, MarkFirefoxOptions) {
  ProfileThemeOptions profile;
  profile.installed.options = {
      {.name = "browser.fullscreen.autohide", .kind = OptionKind::Choice, .values = {"x"}},
      {.name = "sidebar.visibility", .kind = OptionKind::Choice, .values = {"hide-sidebar"}},
      {.name = "theme.own", .kind = OptionKind::Switch},
  };
  profile.prefsValues["sidebar.visibility"] = "\"hide-sidebar\"";
  MarkFirefoxOptions(profile, {{"browser.fullscreen.autohide", "true"},
                               {"sidebar.visibility", "\"always-show\""},
                               {"unrelated", "1"}});
  const auto& options = profile.installed.options;
  EXPECT_EQ(profile.firefoxDefaults.size(), 2u);
  EXPECT_EQ(options[0].kind, OptionKind::Switch);
  auto autohide = CurrentOptionValue(profile, options[0]);
  EXPECT_EQ(autohide.source, "firefox");
  ASSERT_TRUE(autohide.setting);
  EXPECT_EQ(SettingText(*autohide.setting), "on");
  EXPECT_EQ(options[1].values, (std::vector<std::string>{"always-show", "hide-sidebar"}));
  EXPECT_EQ(CurrentOptionValue(profile, options[1]).source, "prefs.js");
  EXPECT_FALSE(profile.firefoxDefaults.contains("theme.own"));
  EXPECT_EQ(CurrentOptionValue(profile, options[2]).source, "");
}

}  // namespace
}  // namespace velum
