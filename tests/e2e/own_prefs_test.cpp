// The user's own preferences and files survive velum whatever happens
// between its runs: options set while Firefox is open or to the value the
// user had, a hand-edited user.js, damaged records of velum's, a prefs.js
// that is a link or that Firefox did not write, a prefs.js too large to be
// one, and a full disk under `velum init`.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "firefox/prefs_edit.h"
#include "support/firefox_start.h"
#include "support/testing.h"

namespace velum {
namespace {

using namespace velum::testing;
namespace fs = std::filesystem;

const char kStylesheets[] = "toolkit.legacyUserProfileCustomizations.stylesheets";
const char kOwnPrefs[] =
    "// Mozilla User Preferences\n\n"
    "user_pref(\"t.a\", false);\n"
    "user_pref(\"t.free\", false);\n"
    "user_pref(\"user.own\", 7);\n";

class OwnPrefsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Options: two switches the stylesheet tests; the theme's user.js sets
    // one of them, on a line it shares with another preference.
    theme("s", "user_pref(\"t.a\", true); user_pref(\"t.two\", 2);\n");
    theme("plain", "user_pref(\"p.only\", 1);\n");
    profile = profiles / "abcd1234.default";
    WriteTextFile(profile + "/prefs.js", kOwnPrefs);
    WriteTextFile(profile + "/chrome/userChrome.css", "/* mine */");
    WriteTextFile(profile + "/user.js", "// mine\n");
  }

  void theme(const std::string& name, const std::string& userJS) {
    std::string t = themes / name;
    WriteTextFile(t + "/velum.yaml", "name: " + name + "\nuserChrome: c.css\nuser.js: u.js\n");
    WriteTextFile(t + "/c.css",
                  "@media (-moz-bool-pref: \"t.a\") { #nav-bar { order: 1 } }\n"
                  "@media (-moz-bool-pref: \"t.free\") { #nav-bar { order: 2 } }\n");
    WriteTextFile(t + "/u.js", userJS);
  }

  RunResult velum(const std::vector<std::string>& args) {
    return RunVelum(args, {.home = home.path()});
  }
  RunResult use(const std::string& name) { return velum({"use", themes / name, "-p", profile}); }
  RunResult set(const std::vector<std::string>& settings) {
    std::vector<std::string> args = {"set", "-p", profile};
    args.insert(args.end(), settings.begin(), settings.end());
    return velum(args);
  }
  RunResult restore() { return velum({"restore", "-p", profile}); }
  std::string prefs() { return ReadTextFile(profile + "/prefs.js"); }
  std::string userJS() { return ReadTextFile(profile + "/user.js"); }
  void firefoxOpens() {
    fs::create_symlink("127.0.0.1:+" + std::to_string(getpid()), profile + "/lock");
  }
  void firefoxCloses() { fs::remove(profile + "/lock"); }

  TempDir home, profiles, themes;
  std::string profile;
};

// An option set to the value the user had already, or set while Firefox was
// open (Firefox then writes the value into prefs.js itself): restore and a
// switch to a theme that does not set it give the user's own value back.
TEST_F(OwnPrefsTest, SetKeepsTheUsersOwnValueInEveryCase) {
  struct Case {
    const char* name;
    const char* setting;
    bool firefoxOpen;
    bool switchTheme;  // else restore
    const char* want;  // t.free's line afterwards
  } cases[] = {
      {"the user's own value, restore", "t.free=off", false, false,
       "user_pref(\"t.free\", false);"},
      {"the user's own value, switch", "t.free=off", false, true, "user_pref(\"t.free\", false);"},
      {"Firefox open, restore", "t.free=on", true, false, "user_pref(\"t.free\", false);"},
      {"Firefox open, switch", "t.free=on", true, true, "user_pref(\"t.free\", false);"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteTextFile(profile + "/prefs.js", kOwnPrefs);
    ASSERT_EQ(use("s").status, 0);
    FirefoxStarts(profile);
    if (c.firefoxOpen) firefoxOpens();
    RunResult r = set({c.setting});
    ASSERT_EQ(r.status, 0) << r.out;
    if (c.firefoxOpen) firefoxCloses();
    FirefoxStarts(profile);
    r = c.switchTheme ? use("plain") : restore();
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(prefs().find(c.want), std::string::npos) << prefs();
    if (!c.switchTheme) {
      EXPECT_EQ(prefs(), kOwnPrefs);
    }
    // Once more: nothing is left to restore, which is said (exit 1), and
    // nothing changes.
    EXPECT_EQ(restore().status, c.switchTheme ? 0 : 1);
    EXPECT_EQ(prefs(), kOwnPrefs);
    EXPECT_EQ(userJS(), "// mine\n");
  }
}

// velum's block in user.js lost its end line by a hand edit, and the user
// wrote lines of their own below it: setting options again keeps them.
TEST_F(OwnPrefsTest, SetKeepsTheUsersLinesAfterABlockWithoutItsEnd) {
  ASSERT_EQ(use("s").status, 0);
  ASSERT_EQ(set({"t.a=off"}).status, 0);
  std::string text = userJS();
  const std::string end = "// velum: end of the options set with `velum set`\n";
  ASSERT_NE(text.find(end), std::string::npos) << text;
  text.erase(text.find(end), end.size());
  const std::string own =
      "user_pref(\"my.own\", \"kept\");\n// my own note\nuser_pref(\"my.other\", true);\n";
  WriteTextFile(profile + "/user.js", text + own);

  RunResult r = set({"t.free=on"});
  ASSERT_EQ(r.status, 0) << r.out;
  text = userJS();
  EXPECT_NE(text.find(own), std::string::npos) << text;
  // velum's own line of the earlier block is replaced, not left twice.
  size_t first = text.find("user_pref(\"t.a\", false);");
  ASSERT_NE(first, std::string::npos) << text;
  EXPECT_EQ(text.find("user_pref(\"t.a\", false);", first + 1), std::string::npos) << text;
}

// A theme line that sets more than the option: only the option is
// overridden, the other preference on the line stays in force.
TEST_F(OwnPrefsTest, SetOverridesOnlyTheOptionOnASharedLine) {
  ASSERT_EQ(use("s").status, 0);
  RunResult r = set({"t.a=off"});
  ASSERT_EQ(r.status, 0) << r.out;
  auto values = UserPrefValues(userJS());
  EXPECT_EQ(values["t.a"], "false") << userJS();
  EXPECT_EQ(values["t.two"], "2") << userJS();
  FirefoxStarts(profile);
  EXPECT_NE(prefs().find("user_pref(\"t.two\", 2);"), std::string::npos) << prefs();
  // Back to the theme's value: the theme's line is as it was.
  ASSERT_EQ(set({"t.a="}).status, 0);
  EXPECT_EQ(userJS().find("user_pref(\"t.a\", true); user_pref(\"t.two\", 2);\n"), 0u) << userJS();
  values = UserPrefValues(userJS());
  EXPECT_EQ(values["t.a"], "true") << userJS();
  EXPECT_EQ(values[kStylesheets], "true") << userJS();
}

// A damaged prefs.before-velum.json never keeps the user's chrome folder and
// user.js from coming back: it is reported and kept aside.
TEST_F(OwnPrefsTest, DamagedKeptPreferencesDoNotBlockRestore) {
  ASSERT_EQ(use("s").status, 0);
  WriteTextFile(profile + "/prefs.before-velum.json", "{\"prefs\": {\"t.a\": ");
  RunResult r = restore();
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(ReadTextFile(profile + "/chrome/userChrome.css"), "/* mine */");
  EXPECT_EQ(userJS(), "// mine\n");
  EXPECT_NE(StripAnsi(r.out + r.err).find("prefs.before-velum.damaged.json"), std::string::npos)
      << r.out << r.err;
  EXPECT_EQ(ReadTextFile(profile + "/prefs.before-velum.damaged.json"), "{\"prefs\": {\"t.a\": ");
  EXPECT_FALSE(PathExists(profile + "/prefs.before-velum.json"));
  // Nothing is left to restore: said so (exit 1), and nothing changes.
  EXPECT_EQ(restore().status, 1);
  EXPECT_EQ(ReadTextFile(profile + "/chrome/userChrome.css"), "/* mine */");
}

// A damaged options.yaml never stops restore from finishing, and the next
// reapply leaves the restored profile alone.
TEST_F(OwnPrefsTest, DamagedOptionsRecordDoesNotBlockRestore) {
  ASSERT_EQ(use("s").status, 0);
  ASSERT_EQ(set({"t.a=off"}).status, 0);
  const std::string options = home / ".config/velum/options.yaml";
  WriteTextFile(options, "\"abcd1234.default\": [unclosed\n");
  RunResult r = restore();
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(ReadTextFile(profile + "/chrome/userChrome.css"), "/* mine */");
  EXPECT_EQ(userJS(), "// mine\n");
  EXPECT_EQ(prefs(), kOwnPrefs);
  EXPECT_NE(StripAnsi(r.out + r.err).find("options.damaged.yaml"), std::string::npos)
      << r.out << r.err;
  EXPECT_EQ(ReadTextFile(home / ".config/velum/options.damaged.yaml"),
            "\"abcd1234.default\": [unclosed\n");
  velum({"reapply"});
  EXPECT_EQ(ReadTextFile(profile + "/chrome/userChrome.css"), "/* mine */");
}

// A prefs.js that is a link: restore writes the file it links to, and the
// link stays.
TEST_F(OwnPrefsTest, RestoreKeepsALinkedPrefsJs) {
  const std::string elsewhere = themes / "synced/prefs.js";
  WriteTextFile(elsewhere, kOwnPrefs);
  fs::remove(profile + "/prefs.js");
  fs::create_symlink(elsewhere, profile + "/prefs.js");
  ASSERT_EQ(use("s").status, 0);
  FirefoxStarts(profile);
  ASSERT_EQ(set({"t.a=off", "t.free=on"}).status, 0);
  ASSERT_EQ(restore().status, 0);
  EXPECT_TRUE(fs::is_symlink(profile + "/prefs.js"));
  EXPECT_EQ(ReadTextFile(elsewhere), kOwnPrefs);
}

// A prefs.js not written by Firefox (no final line feed, a preference named
// twice) comes back byte for byte.
TEST_F(OwnPrefsTest, RestoreGivesPrefsJsBackByteForByte) {
  const std::string own =
      "user_pref(\"t.a\", true);\nuser_pref(\"user.own\", 7);\nuser_pref(\"t.a\", false);";
  WriteTextFile(profile + "/prefs.js", own);
  ASSERT_EQ(use("s").status, 0);
  RunResult r = set({"t.a=on", "t.free=on"});
  ASSERT_EQ(r.status, 0) << r.out;
  ASSERT_NE(prefs(), own);
  ASSERT_EQ(restore().status, 0);
  EXPECT_EQ(prefs(), own);
}

// A prefs.js far larger than Firefox ever writes is refused before set
// changes anything.
TEST_F(OwnPrefsTest, SetRefusesAHugePrefsJsBeforeWriting) {
  ASSERT_EQ(use("s").status, 0);
  const std::string options = home / ".config/velum/options.yaml";
  const std::string userBefore = userJS();
  fs::resize_file(profile + "/prefs.js", (64u << 20) + 1);
  RunResult r = set({"t.a=off"});
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(StripAnsi(r.out).find("prefs.js is larger than"), std::string::npos) << r.out;
  EXPECT_EQ(userJS(), userBefore);
  EXPECT_TRUE(!PathExists(options) || ReadTextFile(options).empty());
}

// `velum init` on a full disk leaves no partial manifest: the next run,
// with room again, writes it.
TEST(InitFullDisk, LeavesNoPartialManifest) {
  TempDir dir;
  const std::string folder = dir / "theme";
  // Enough variants for a manifest larger than the 1 KiB the run may write.
  for (int i = 0; i < 40; ++i) {
    WriteTextFile(folder + "/variant-number-" + std::to_string(i) + "/userChrome.css", "/**/");
  }
  const std::string env = "HOME='" + dir.path() + "' GIT_CEILING_DIRECTORIES='" + dir.path() + "' ";
  RunResult full = RunShell(
      "ulimit -f 1 && trap '' XFSZ && " + env + "exec '" + VelumBinary() + "' init", folder);
  EXPECT_NE(full.status, 0) << full.out;
  EXPECT_FALSE(PathExists(folder + "/velum.yaml")) << ReadTextFile(folder + "/velum.yaml");

  RunResult room = RunVelum(
      {"init"},
      {.home = dir.path(), .cwd = folder, .env = {{"GIT_CEILING_DIRECTORIES", dir.path()}}});
  ASSERT_EQ(room.status, 0) << room.out;
  const std::string manifest = ReadTextFile(folder + "/velum.yaml");
  EXPECT_GT(manifest.size(), 1024u);
  EXPECT_NE(manifest.find("variant-number-39"), std::string::npos);
  for (const auto& e : fs::directory_iterator(folder)) {
    EXPECT_TRUE(e.is_directory() || e.path().filename() == "velum.yaml") << e.path();
  }
}

}  // namespace
}  // namespace velum
