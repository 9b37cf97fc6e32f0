#include "firefox/default_prefs.h"

#include <gtest/gtest.h>

namespace velum {
namespace {

TEST(DefaultPrefs, PrefLinesOfEveryKind) {
  auto prefs = ParseDefaultPrefs(
      "// greprefs\n"
      "pref(\"browser.fullscreen.autohide\", true);\n"
      "  pref(\"sidebar.visibility\", \"always-show\");\r\n"
      "sticky_pref(\"a.sticky\", 3);\n"
      "lockPref(\"a.locked\", false);\n"
      "pref(\"a.twice\", 1);\n"
      "pref(\"a.twice\", 2, sticky);\n"
      "// pref(\"a.comment\", true);\n"
      "user_pref(\"a.user\", true);\n"
      "pref(\"a.broken\"\n");
  std::map<std::string, std::string> want = {
      {"browser.fullscreen.autohide", "true"},
      {"sidebar.visibility", "\"always-show\""},
      {"a.sticky", "3"},
      {"a.locked", "false"},
      {"a.twice", "2"},
  };
  EXPECT_EQ(prefs, want);
}

TEST(DefaultPrefs, EntriesThatHoldThem) {
  for (const char* name :
       {"greprefs.js", "defaults/pref/services-sync.js", "defaults/preferences/firefox.js"}) {
    EXPECT_TRUE(IsDefaultPrefsEntry(name)) << name;
  }
  for (const char* name : {"defaults/preferences/x/y.js", "modules/greprefs.js",
                           "defaults/preferences/firefox.json", "chrome.manifest"}) {
    EXPECT_FALSE(IsDefaultPrefsEntry(name)) << name;
  }
}

}  // namespace
}  // namespace velum
