#include "install/kept_prefs.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "support/testing.h"

namespace velum {
namespace {

using testing::PathExists;
using testing::ReadTextFile;
using testing::TempDir;
using testing::WriteTextFile;

const std::string kPrefs =
    "// Mozilla User Preferences\n\n"
    "user_pref(\"browser.tabs.inTitlebar\", 1);\n"
    "user_pref(\"other\", \"keep me\");\n"
    "user_pref(\"sidebar.revamp\", false);\n";

class KeptPrefsTest : public ::testing::Test {
 protected:
  void SetUp() override { WriteTextFile(profile + "/prefs.js", kPrefs); }
  std::string prefs() { return ReadTextFile(profile + "/prefs.js"); }
  // Firefox starting with a user.js: its values go into prefs.js.
  void firefoxApplies(const PrefValues& values) {
    WriteTextFile(profile + "/prefs.js", EditPrefs(prefs(), values));
  }

  TempDir dir;
  std::string profile = dir / "abcd1234.default";
};

TEST_F(KeptPrefsTest, KeepsTheFirstValueOfEachPreferenceOnce) {
  ASSERT_TRUE(KeepPrefs(profile, {"browser.tabs.inTitlebar", "sidebar.verticalTabs"}).ok());
  EXPECT_EQ(ReadTextFile(profile + "/prefs.before-velum.json"),
            "{\n  \"prefs\": {\n    \"browser.tabs.inTitlebar\": \"1\",\n"
            "    \"sidebar.verticalTabs\": null\n  }\n}\n");
  firefoxApplies({{"browser.tabs.inTitlebar", "0"}, {"sidebar.verticalTabs", "true"},
                  {"sidebar.revamp", "true"}});
  // A later installation adds what is new to it, and only that.
  ASSERT_TRUE(KeepPrefs(profile, {"browser.tabs.inTitlebar", "sidebar.revamp", "x\"y"}).ok());
  auto kept = ReadKeptPrefs(profile);
  ASSERT_TRUE(kept.ok()) << kept.error().text();
  EXPECT_EQ(*kept, (PrefValues{{"browser.tabs.inTitlebar", "1"},
                               {"sidebar.revamp", "true"},
                               {"sidebar.verticalTabs", std::nullopt},
                               {"x\"y", std::nullopt}}));
}

TEST_F(KeptPrefsTest, PutBackRestoresValuesRemovesAbsentOnesAndSparesTheNextTheme) {
  ASSERT_TRUE(UpdatePrefsForInstall(profile, {"browser.tabs.inTitlebar", "sidebar.verticalTabs",
                                              "sidebar.revamp"})
                  .ok());
  EXPECT_EQ(prefs(), kPrefs);  // installing changes nothing in prefs.js
  firefoxApplies({{"browser.tabs.inTitlebar", "0"}, {"sidebar.verticalTabs", "true"},
                  {"sidebar.revamp", "true"}});

  // Another theme that sets sidebar.revamp itself.
  ASSERT_TRUE(UpdatePrefsForInstall(profile, {"sidebar.revamp", "compact"}).ok());
  EXPECT_EQ(prefs(),
            "// Mozilla User Preferences\n\n"
            "user_pref(\"browser.tabs.inTitlebar\", 1);\n"
            "user_pref(\"other\", \"keep me\");\n"
            "user_pref(\"sidebar.revamp\", true);\n");
  EXPECT_EQ(*ReadKeptPrefs(profile),
            (PrefValues{{"compact", std::nullopt}, {"sidebar.revamp", "false"}}));

  firefoxApplies({{"compact", "1"}});
  ASSERT_TRUE(PutKeptPrefsBack(profile).ok());
  EXPECT_EQ(prefs(), kPrefs);
  EXPECT_FALSE(PathExists(profile + "/prefs.before-velum.json"));
  EXPECT_FALSE(HasKeptPrefs(profile));
  EXPECT_TRUE(PutKeptPrefsBack(profile).ok());  // nothing kept: nothing to do
  EXPECT_EQ(prefs(), kPrefs);
}

TEST_F(KeptPrefsTest, NothingChangesWhileFirefoxHoldsTheProfile) {
  ASSERT_TRUE(KeepPrefs(profile, {"browser.tabs.inTitlebar"}).ok());
  std::string kept = ReadTextFile(profile + "/prefs.before-velum.json");
  std::filesystem::create_symlink("127.0.0.1:+" + std::to_string(getpid()), profile + "/lock");
  // Nothing to put back yet: fine.
  EXPECT_TRUE(CheckPrefsForInstall(profile, {}).ok());

  firefoxApplies({{"browser.tabs.inTitlebar", "0"}});
  std::string applied = prefs();
  Status s = PutKeptPrefsBack(profile);
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.error().text(),
            "Firefox is running with profile abcd1234.default; close Firefox first, so that velum "
            "can put back the preferences the theme changed in prefs.js (nothing was changed in "
            "that profile)");
  EXPECT_FALSE(CheckPrefsForInstall(profile, {"other"}).ok());
  EXPECT_TRUE(CheckPrefsForInstall(profile, {"browser.tabs.inTitlebar"}).ok());
  EXPECT_EQ(prefs(), applied);
  EXPECT_EQ(ReadTextFile(profile + "/prefs.before-velum.json"), kept);

  // A lock left by a Firefox that is gone does not hold the profile.
  std::filesystem::remove(profile + "/lock");
  std::filesystem::create_symlink("127.0.0.1:+999999999", profile + "/lock");
  EXPECT_TRUE(PutKeptPrefsBack(profile).ok());
  EXPECT_EQ(prefs(), kPrefs);
}

TEST_F(KeptPrefsTest, ASnapshotTakesAnInstallationBack) {
  auto snapshot = SnapshotPrefs(profile);
  ASSERT_TRUE(snapshot.ok());
  ASSERT_TRUE(KeepPrefs(profile, {"sidebar.revamp"}).ok());
  firefoxApplies({{"sidebar.revamp", "true"}});
  ASSERT_TRUE(RestorePrefsSnapshot(profile, *snapshot).ok());
  EXPECT_EQ(prefs(), kPrefs);
  EXPECT_FALSE(PathExists(profile + "/prefs.before-velum.json"));
}

TEST_F(KeptPrefsTest, UnreadableKeptFileIsAnError) {
  WriteTextFile(profile + "/prefs.before-velum.json", "{\"prefs\": [1]}");
  auto kept = ReadKeptPrefs(profile);
  ASSERT_FALSE(kept.ok());
  EXPECT_NE(kept.error().text().find("prefs.before-velum.json: \"prefs\" is not an object"),
            std::string::npos)
      << kept.error().text();
  EXPECT_FALSE(PutKeptPrefsBack(profile).ok());
  EXPECT_EQ(prefs(), kPrefs);
}

TEST(PrefsSetBy, NamesTheCallsOfAUserJs) {
  TempDir dir;
  WriteTextFile(dir / "user.js",
                "// theme\nuser_pref(\"a\", true);\n/* user_pref(\"no\", 1); */\n"
                "pref(\"b\", 1);\n\nuser_pref(\"toolkit.legacyUserProfileCustomizations."
                "stylesheets\", true);");
  auto names = PrefsSetBy(dir / "user.js");
  ASSERT_TRUE(names.ok());
  EXPECT_EQ(*names, (std::set<std::string>{
                        "a", "b", "toolkit.legacyUserProfileCustomizations.stylesheets"}));
  EXPECT_TRUE(PrefsSetBy(dir / "none.js")->empty());
}

}  // namespace
}  // namespace velum
