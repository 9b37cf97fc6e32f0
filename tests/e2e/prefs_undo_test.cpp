// What a theme's user.js did to prefs.js is undone: by restore, and by the
// next theme where it does not set the same preferences; never while
// Firefox holds the profile. The startup cache goes after each change.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include "support/git_server.h"
#include "support/testing.h"

namespace velum {
namespace {

using namespace velum::testing;
namespace fs = std::filesystem;

const char kLepUserJS[] =
    "// tabs on the side, compact, quiet\n"
    "user_pref(\"browser.tabs.inTitlebar\", 0);\n"
    "user_pref(\"sidebar.verticalTabs\", true);\n"
    "user_pref(\"toolkit.telemetry.enabled\", false);\n";
const char kOtherUserJS[] =
    "user_pref(\"sidebar.verticalTabs\", true);\n"
    "user_pref(\"browser.compactmode.show\", true);\n";

class PrefsUndoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(git.running());
    git.Commit("o/lep", {{"velum.yaml", "name: lep\nuserChrome: c.css\nuser.js: user.js\n"},
                         {"c.css", "/* lep */"},
                         {"user.js", kLepUserJS}});
    git.Commit("o/other", {{"velum.yaml", "name: other\nuserChrome: c.css\nuser.js: user.js\n"},
                           {"c.css", "/* other */"},
                           {"user.js", kOtherUserJS}});
    // A prefs.js laid out as Firefox writes it.
    firefoxPrefs = ReadTextFile(SourceDir() + "/src/firefox/testdata/prefs.js");
    ASSERT_FALSE(firefoxPrefs.empty());
    WriteTextFile(profile + "/prefs.js", firefoxPrefs);
    WriteTextFile(profile + "/user.js", "// the user's own\n");
    fillStartupCache();
  }

  RunOptions run() {
    return {.home = home.path(),
            .env = {{"VELUM_GIT_HOST", git.Base()}, {"XDG_CACHE_HOME", ""},
                    {"XDG_CONFIG_HOME", ""}}};
  }
  std::string prefs() { return ReadTextFile(profile + "/prefs.js"); }
  void fillStartupCache() { WriteTextFile(startupCache + "/startupCache.8.little", "cache"); }
  // Firefox starting: it copies user.js into prefs.js (new lines at the end
  // here, a changed line in place; Firefox sorts them when it writes).
  void firefoxStarts(const std::vector<std::pair<std::string, std::string>>& values) {
    std::string text = prefs();
    for (const auto& [name, value] : values) {
      std::string head = "user_pref(\"" + name + "\", ";
      size_t at = text.find(head);
      std::string line = head + value + ");\n";
      if (at == std::string::npos) {
        text += line;
      } else {
        text.replace(at, text.find('\n', at) + 1 - at, line);
      }
    }
    WriteTextFile(profile + "/prefs.js", text);
    fillStartupCache();
  }
  const std::string kStylesheets = "toolkit.legacyUserProfileCustomizations.stylesheets";

  GitServer git;
  TempDir home;
  std::string profile = home / ".mozilla/firefox/abcd1234.default-release";
  std::string startupCache = home / ".cache/mozilla/firefox/abcd1234.default-release/startupCache";
  std::string firefoxPrefs;
};

TEST_F(PrefsUndoTest, RestorePutsPrefsJsBackByteForByte) {
  auto r = RunVelum({"use", "o/lep", "--profiles", profile}, run());
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(prefs(), firefoxPrefs);  // installing leaves prefs.js to Firefox
  EXPECT_TRUE(PathExists(profile + "/prefs.before-velum.json"));
  EXPECT_FALSE(PathExists(startupCache));
  EXPECT_TRUE(PathExists(home / ".cache/mozilla/firefox/abcd1234.default-release"));

  firefoxStarts({{"browser.tabs.inTitlebar", "0"},
                 {"sidebar.verticalTabs", "true"},
                 {"toolkit.telemetry.enabled", "false"},
                 {kStylesheets, "true"}});
  ASSERT_NE(prefs(), firefoxPrefs);
  // Installing the same theme again keeps its preferences as they are.
  std::string applied = prefs();
  r = RunVelum({"reapply"}, run());
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(prefs(), applied);
  EXPECT_FALSE(PathExists(startupCache));
  fillStartupCache();

  r = RunVelum({"restore", "--profiles", profile}, run());
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(prefs(), firefoxPrefs);
  EXPECT_EQ(ReadTextFile(profile + "/user.js"), "// the user's own\n");
  EXPECT_FALSE(PathExists(profile + "/prefs.before-velum.json"));
  EXPECT_FALSE(PathExists(startupCache));
}

TEST_F(PrefsUndoTest, AnotherThemePutsBackWhatItDoesNotSetItself) {
  ASSERT_EQ(RunVelum({"use", "o/lep", "--profiles", profile}, run()).status, 0);
  firefoxStarts({{"browser.tabs.inTitlebar", "0"},
                 {"sidebar.verticalTabs", "true"},
                 {"toolkit.telemetry.enabled", "false"},
                 {kStylesheets, "true"}});
  auto r = RunVelum({"use", "o/other", "--profiles", profile}, run());
  ASSERT_EQ(r.status, 0) << r.out;
  // The title bar is back, telemetry's line gone; the other theme's own
  // preferences stay, and every other line is as it was.
  EXPECT_EQ(prefs(), firefoxPrefs + "user_pref(\"sidebar.verticalTabs\", true);\n" +
                         "user_pref(\"" + kStylesheets + "\", true);\n");
  EXPECT_FALSE(PathExists(startupCache));

  firefoxStarts({{"browser.compactmode.show", "true"}});
  r = RunVelum({"restore", "--profiles", profile}, run());
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(prefs(), firefoxPrefs);
}

TEST_F(PrefsUndoTest, NothingChangesWhileFirefoxHoldsTheProfile) {
  ASSERT_EQ(RunVelum({"use", "o/lep", "--profiles", profile}, run()).status, 0);
  firefoxStarts({{"browser.tabs.inTitlebar", "0"}, {"sidebar.verticalTabs", "true"}});
  fs::create_symlink("127.0.0.1:+" + std::to_string(getpid()), profile + "/lock");
  std::map<std::string, std::string> before;
  for (const auto& e : fs::recursive_directory_iterator(profile)) {
    if (e.is_regular_file()) before[e.path()] = ReadTextFile(e.path());
  }
  for (std::vector<std::string> args : {std::vector<std::string>{"restore"},
                                        {"use", "o/other", "--skip-manifest-source"}}) {
    args.push_back("--profiles");
    args.push_back(profile);
    auto r = RunVelum(args, run());
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(StripAnsi(r.out).find("Firefox is running with profile abcd1234.default-release; "
                                    "close Firefox first"),
              std::string::npos)
        << r.out;
    std::map<std::string, std::string> after;
    for (const auto& e : fs::recursive_directory_iterator(profile)) {
      if (e.is_regular_file()) after[e.path()] = ReadTextFile(e.path());
    }
    EXPECT_EQ(after, before) << args[0];
    EXPECT_TRUE(PathExists(startupCache));
  }
  EXPECT_EQ(ReadTextFile(home / ".config/velum/currently.yaml"), profile + ": o/lep\n");

  // Firefox closed: the restore goes through.
  fs::remove(profile + "/lock");
  ASSERT_EQ(RunVelum({"restore", "--profiles", profile}, run()).status, 0);
  EXPECT_EQ(prefs(), firefoxPrefs);
}

}  // namespace
}  // namespace velum
