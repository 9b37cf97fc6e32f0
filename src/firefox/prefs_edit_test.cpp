#include "firefox/prefs_edit.h"

#include <gtest/gtest.h>

#include "base/text.h"
#include "support/testing.h"

namespace velum {
namespace {

using testing::ReadTextFile;

TEST(EditPrefs, SetsAndRemovesKeepingEveryOtherByte) {
  struct Case {
    std::string name, text;
    PrefValues changes;
    std::string want;
  } cases[] = {
      {"set in place",
       "// head\nuser_pref(\"a\", 1);\nuser_pref(\"b\", true);\n",
       {{"a", "2"}},
       "// head\nuser_pref(\"a\", 2);\nuser_pref(\"b\", true);\n"},
      {"remove the whole line",
       "user_pref(\"a\", 1);\n  user_pref(\"b\", true);  \r\nz\n",
       {{"b", std::nullopt}},
       "user_pref(\"a\", 1);\nz\n"},
      {"remove the last line without a line feed",
       "x\nuser_pref(\"a\", 1);",
       {{"a", std::nullopt}},
       "x"},
      {"only the call when others share its line",
       "user_pref(\"a\", 1); user_pref(\"b\", 2);\n",
       {{"a", std::nullopt}},
       " user_pref(\"b\", 2);\n"},
      {"earlier lines of a preference stay",
       "user_pref(\"a\", 1);\nuser_pref(\"a\", 2);\n",
       {{"a", "\"x\""}},
       "user_pref(\"a\", 1);\nuser_pref(\"a\", \"x\");\n"},
      {"removing takes every line of it",
       "user_pref(\"a\", 1);\nuser_pref(\"a\", 2);\n",
       {{"a", std::nullopt}},
       ""},
      {"added at the end",
       "user_pref(\"a\", 1);",
       {{"new\"q", "true"}, {"gone", std::nullopt}},
       "user_pref(\"a\", 1);\nuser_pref(\"new\\\"q\", true);"},
      {"added with the file's line ends",
       "user_pref(\"a\", 1);\r\n",
       {{"b", "2"}},
       "user_pref(\"a\", 1);\r\nuser_pref(\"b\", 2);\r\n"},
      {"comments and other functions untouched",
       "// user_pref(\"a\", 1);\npref(\"a\", 5);\nuser_pref(\"a\", 1);\n",
       {{"a", std::nullopt}},
       "// user_pref(\"a\", 1);\npref(\"a\", 5);\n"},
      {"nothing to do", "user_pref(\"a\", 1);\n", {}, "user_pref(\"a\", 1);\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(EditPrefs(c.text, c.changes), c.want) << c.name;
}

// A prefs.js laid out as Firefox writes it: every line that is not changed
// stays byte for byte.
TEST(EditPrefs, FirefoxsOwnPrefsJs) {
  const std::string prefs = ReadTextFile("src/firefox/testdata/prefs.js");
  ASSERT_FALSE(prefs.empty());
  std::string edited = EditPrefs(prefs, {{"browser.tabs.inTitlebar", "0"},
                                         {"browser.uiCustomization.state", std::nullopt},
                                         {"sidebar.verticalTabs", "false"}});
  std::vector<std::string> before = Split(prefs, "\n"), after = Split(edited, "\n");
  std::vector<std::string> want;
  for (const std::string& line : before) {
    if (line.starts_with("user_pref(\"browser.uiCustomization.state\"")) continue;
    if (line == "user_pref(\"browser.tabs.inTitlebar\", 1);") {
      want.push_back("user_pref(\"browser.tabs.inTitlebar\", 0);");
      continue;
    }
    want.push_back(line);
  }
  want.back() = "user_pref(\"sidebar.verticalTabs\", false);";
  want.push_back("");
  EXPECT_EQ(after, want);

  PrefValues values = PrefValuesOf(prefs, {"browser.pageActions.persistedActions",
                                           "browser.tabs.inTitlebar", "sidebar.verticalTabs"});
  EXPECT_EQ(values["browser.tabs.inTitlebar"], "1");
  EXPECT_EQ(values["sidebar.verticalTabs"], std::nullopt);
  EXPECT_EQ(values["browser.pageActions.persistedActions"],
            "\"{\\\"ids\\\":[\\\"bookmark\\\"],\\\"idsInUrlbar\\\":[\\\"bookmark\\\"],"
            "\\\"idsInUrlbarPreProton\\\":[],\\\"version\\\":1}\"");
  // Putting the old values back gives the file back, but for the order.
  EXPECT_EQ(
      EditPrefs(edited, {{"browser.tabs.inTitlebar", "1"}, {"sidebar.verticalTabs", std::nullopt}}),
      EditPrefs(prefs, {{"browser.uiCustomization.state", std::nullopt}}));
}

// The prefs.js of a profile that Firefox 153.9 ESR itself wrote: every call
// is read, and a change touches only the lines of the preferences changed.
TEST(EditPrefs, APrefsJsWrittenByFirefox) {
  const std::string prefs = ReadTextFile("src/firefox/testdata/prefs-firefox-153.9.js");
  ASSERT_FALSE(prefs.empty());
  EXPECT_EQ(UserPrefValues(prefs).size(), 100u);
  std::string edited =
      EditPrefs(prefs, {{"browser.startup.page", "3"},
                        {"extensions.webextensions.uuids", std::nullopt},
                        {"toolkit.legacyUserProfileCustomizations.stylesheets", "true"}});
  std::vector<std::string> want;
  for (const std::string& line : Split(prefs, "\n")) {
    if (line.starts_with("user_pref(\"extensions.webextensions.uuids\"")) continue;
    want.push_back(line == "user_pref(\"browser.startup.page\", 0);"
                       ? "user_pref(\"browser.startup.page\", 3);"
                       : line);
  }
  want.back() = "user_pref(\"toolkit.legacyUserProfileCustomizations.stylesheets\", true);";
  want.push_back("");
  EXPECT_EQ(Split(edited, "\n"), want);
}

constexpr const char* kPrefs =
    "// Mozilla User Preferences\r\n"
    "\n"
    "user_pref(\"a.one\", true);\n"
    "user_pref(\"b.two\", \"x\");\n"
    "// user_pref(\"c.three\", 1);\n"
    "user_pref(\"a.one\", false);\n"
    "user_pref(\"d.four\", 4);";

TEST(PrefsEdit, ReadsTheLastActiveValues) {
  auto values = UserPrefValues(kPrefs);
  EXPECT_EQ(values, (std::map<std::string, std::string>{
                        {"a.one", "false"}, {"b.two", "\"x\""}, {"d.four", "4"}}));
}

TEST(PrefsEdit, ChangesOnlyTheNamedLines) {
  std::string out = EditPrefs(kPrefs, {{"a.one", "true"},
                                       {"b.two", std::nullopt},
                                       {"c.three", "\"new\""},
                                       {"z.gone", std::nullopt}});
  EXPECT_EQ(out,
            "// Mozilla User Preferences\r\n"
            "\n"
            "user_pref(\"a.one\", true);\n"
            "// user_pref(\"c.three\", 1);\n"
            "user_pref(\"a.one\", true);\n"
            "user_pref(\"d.four\", 4);\r\n"
            "user_pref(\"c.three\", \"new\");");
  EXPECT_EQ(EditPrefs(kPrefs, {}), kPrefs);
  EXPECT_EQ(EditPrefs("", {{"q", "1"}}), "user_pref(\"q\", 1);\n");
  EXPECT_EQ(UserPrefCall("we\"ird", "true"), "user_pref(\"we\\\"ird\", true);");
}

// Setting preferences and then putting their old values back (or taking
// out the ones that were not there) gives the text back byte for byte.
TEST(EditPrefs, PuttingBackGivesTheTextBack) {
  struct Case {
    std::string name, text;
  } cases[] = {
      {"no final line feed", "user_pref(\"a\", 1);\nuser_pref(\"b\", 2);"},
      {"no final line feed, line ends of Windows", "user_pref(\"a\", 1);\r\nuser_pref(\"b\", 2);"},
      {"a preference named twice",
       "user_pref(\"a\", 1);\nuser_pref(\"b\", 2);\nuser_pref(\"a\", 3);\n"},
      {"named twice, no final line feed", "user_pref(\"a\", 1);\nuser_pref(\"a\", 3);"},
      {"empty", ""},
  };
  for (const Case& c : cases) {
    PrefValues kept = PrefValuesOf(c.text, {"a", "new.one", "new.two"});
    std::string changed =
        EditPrefs(c.text, {{"a", "\"set\""}, {"new.one", "true"}, {"new.two", "false"}});
    ASSERT_NE(changed, c.text) << c.name;
    EXPECT_EQ(EditPrefs(changed, kept), c.text) << c.name;
  }
}

}  // namespace
}  // namespace velum
