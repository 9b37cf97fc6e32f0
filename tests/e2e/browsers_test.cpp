// Firefox and the browsers built from it side by side, each profile named
// once and recorded by its own path, and the runs that reach nothing saying
// so.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/git_server.h"
#include "support/testing.h"
#include "support/velum_terminal.h"

namespace velum {
namespace {

using namespace velum::testing;

// A home folder with Firefox (whose profiles.ini also lists a Nightly
// profile, the default of Nightly's own installation), LibreWolf, Floorp's
// flatpak and Zen, each laid out as the browser itself lays it out.
class BrowsersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(git.running());
    git.Commit("o/a", {{"velum.yaml", "name: a\nuserChrome: c.css\nfirefox: 110-120\n"},
                       {"c.css", "/* a */"}});
    const std::string firefox = home / ".mozilla/firefox";
    WriteTextFile(
        firefox + "/profiles.ini",
        "[Profile1]\nName=default-nightly\nIsRelative=1\nPath=nnnnnnnn.default-nightly\n\n"
        "[Profile0]\nName=default-release\nIsRelative=1\nPath=ffffffff.default-release\n\n"
        "[General]\nStartWithLastProfile=1\nVersion=2\n");
    WriteTextFile(firefox + "/installs.ini",
                  "[308046B0AF4A39CB]\nDefault=ffffffff.default-release\nLocked=1\n\n"
                  "[6F193CCC56814779]\nDefault=nnnnnnnn.default-nightly\nLocked=1\n");
    profile(ffRelease, "135.0", "135.0_20250101000000/20250101000000");
    profile(nightly, "137.0", "137.0a1_20250201000000/20250201000000");

    WriteTextFile(home / ".librewolf/profiles.ini",
                  "[Install6C0E3B1A1D2C8F1E]\nDefault=llllllll.default-default\nLocked=1\n\n"
                  "[Profile0]\nName=default-default\nIsRelative=1\nPath=llllllll.default-default\n"
                  "Default=1\n\n[General]\nStartWithLastProfile=1\nVersion=2\n");
    profile(libre, "134.0", "134.0-1_20250110000000/20250110000000");

    WriteTextFile(home / ".var/app/one.ablaze.floorp/.floorp/profiles.ini",
                  "[Profile0]\nName=default-release\nIsRelative=1\nPath=pppppppp.default-release\n"
                  "Default=1\n");
    profile(floorp, "128.0", "11.20.0_20241001000000/20241001000000");

    // Zen numbers its own releases: compatibility.ini says 1.7, the
    // milestone in prefs.js says which Firefox it is built on.
    WriteTextFile(
        home / ".zen/profiles.ini",
        "[Profile0]\nName=Default (release)\nIsRelative=1\nPath=zzzzzzzz.Default (release)\n"
        "Default=1\n");
    profile(zen, "115.0", "1.7.2b_20250101000000/20250101000000");
  }

  void profile(const std::string& path, const std::string& gecko, const std::string& last) {
    std::filesystem::create_directories(path);
    WriteTextFile(path + "/prefs.js",
                  "user_pref(\"browser.startup.homepage_override.mstone\", \"" + gecko + "\");\n");
    WriteTextFile(path + "/compatibility.ini", "[Compatibility]\nLastVersion=" + last + "\n");
  }

  RunOptions run() {
    return {.home = home.path(), .env = {{"VELUM_GIT_HOST", git.Base()}, {"XDG_CONFIG_HOME", ""}}};
  }
  bool installed(const std::string& profile) {
    return PathExists(profile + "/chrome/userChrome.css");
  }
  std::string registry() { return ReadTextFile(home / ".config/velum/currently.yaml"); }

  GitServer git;
  TempDir home;
  std::string ffRelease = home / ".mozilla/firefox/ffffffff.default-release";
  std::string nightly = home / ".mozilla/firefox/nnnnnnnn.default-nightly";
  std::string libre = home / ".librewolf/llllllll.default-default";
  std::string floorp = home / ".var/app/one.ablaze.floorp/.floorp/pppppppp.default-release";
  std::string zen = home / ".zen/zzzzzzzz.Default (release)";
};

TEST_F(BrowsersTest, ThePromptGroupsProfilesByBrowserEachDefaultTicked) {
  auto r = RunVelumInTerminal({"use", "o/a", "--skip-manifest-source"}, run(),
                              {{"Select profiles", kKeyEnter}});
  ASSERT_EQ(r.status, 0) << r.stalled << "\n" << r.output;
  std::string screen = StripAnsi(r.output);
  const char* order[] = {
      "◉ Firefox default-release (ffffffff.default-release)",
      "◉ Firefox Nightly default-nightly (nnnnnnnn.default-nightly)",
      "◉ LibreWolf default-default (llllllll.default-default)",
      "◉ Floorp default-release (pppppppp.default-release)",
      "◉ Zen Default (release) (zzzzzzzz.Default (release))",
  };
  size_t last = 0;
  for (const char* line : order) {
    size_t at = screen.find(line);
    ASSERT_NE(at, std::string::npos) << line << "\n" << screen;
    EXPECT_GE(at, last) << line;
    last = at;
  }
  // The Zen profile is judged by the Firefox it is built on (115, inside the
  // theme's range), not by Zen's own 1.7; Floorp's by 128, not 11.20.
  EXPECT_NE(screen.find("Firefox default-release (ffffffff.default-release) (version 135.0)"),
            std::string::npos)
      << screen;
  EXPECT_NE(screen.find("Floorp default-release (pppppppp.default-release) (version 128.0)"),
            std::string::npos)
      << screen;
  EXPECT_EQ(screen.find("zzzzzzzz.Default (release)) (version"), std::string::npos) << screen;
  for (const auto& p : {ffRelease, nightly, libre, floorp, zen}) EXPECT_TRUE(installed(p)) << p;
}

TEST_F(BrowsersTest, BrowserLimitsEveryCommand) {
  auto r =
      RunVelum({"use", "o/a", "-a", "--browser", "librewolf", "--skip-manifest-source"}, run());
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(installed(libre));
  for (const auto& p : {ffRelease, nightly, floorp, zen}) EXPECT_FALSE(installed(p)) << p;
  EXPECT_EQ(registry(), libre + ": o/a\n");

  r = RunVelum({"status", "--offline", "--browser", "LibreWolf"}, run());
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(StripAnsi(r.out).find("• Profile LibreWolf default-default (llllllll.default-default)"),
            std::string::npos)
      << r.out;

  r = RunVelum({"use", "o/a", "-a", "--browser", "librewolfe"}, run());
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(StripAnsi(r.out).find("did you mean librewolf?"), std::string::npos) << r.out;

  // Restore names the profile it changed.
  r = RunVelum({"restore", "--profiles", libre}, run());
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(StripAnsi(r.out).find("Restored profile LibreWolf default-default"), std::string::npos)
      << r.out;
  EXPECT_FALSE(installed(libre));
}

TEST_F(BrowsersTest, ATypoInProfilesIsAnErrorBeforeAnythingChanges) {
  auto r =
      RunVelum({"use", "o/a", "--profiles", "default-relase", "--skip-manifest-source"}, run());
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(StripAnsi(r.out).find("no profile of any browser is named \"default-relase\""),
            std::string::npos)
      << r.out;
  EXPECT_NE(StripAnsi(r.out).find("did you mean default-release"), std::string::npos) << r.out;
  for (const auto& p : {ffRelease, nightly, libre, floorp, zen}) EXPECT_FALSE(installed(p)) << p;
  EXPECT_FALSE(PathExists(home / ".mozilla/firefox/default-relase"));

  for (const char* command : {"restore", "options"}) {
    r = RunVelum({command, "--profiles", "Wrok"}, run());
    EXPECT_EQ(r.status, 1) << command << ": " << r.out;
    EXPECT_NE(StripAnsi(r.out).find("no profile of any browser is named \"Wrok\""),
              std::string::npos)
        << r.out;
  }
  r = RunVelum({"set", "--profiles", "Wrok", "a=b"}, run());
  EXPECT_EQ(r.status, 1) << r.out;
}

TEST_F(BrowsersTest, RunsThatReachNoThemedProfileSaySoAndFail) {
  // No record at all: nothing to reapply is no failure.
  auto r = RunVelum({"reapply"}, run());
  EXPECT_EQ(r.status, 0) << r.out;

  r = RunVelum({"restore", "--profiles", ffRelease}, run());
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(StripAnsi(r.out).find("The profile has no velum theme: nothing was restored."),
            std::string::npos)
      << r.out;
  EXPECT_EQ(StripAnsi(r.out).find("Woops"), std::string::npos) << r.out;

  r = RunVelum({"set", "--profiles", ffRelease + "," + zen, "a=b"}, run());
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(StripAnsi(r.out).find("None of the chosen profiles has a velum theme"),
            std::string::npos)
      << r.out;

  r = RunVelum({"options", "--profiles", libre}, run());
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(StripAnsi(r.out).find("The profile has no velum theme: nothing was done."),
            std::string::npos)
      << r.out;

  // A record, but for a profile that is not here.
  ASSERT_EQ(RunVelum({"use", "o/a", "--profiles", zen, "--skip-manifest-source"}, run()).status, 0);
  r = RunVelum({"reapply", "--browser", "firefox"}, run());
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(StripAnsi(r.out).find("nothing was reapplied"), std::string::npos) << r.out;
}

// The folders of the browsers that follow the XDG base directories (Zen
// from 1.18.6, Floorp's packages) and Mullvad Browser's vendor folder, beside
// the usual ones: every profile is found, themed and named by its browser.
TEST(BrowserFolders, XdgAndVendorFoldersAreFound) {
  GitServer git;
  ASSERT_TRUE(git.running());
  git.Commit("o/a", {{"velum.yaml", "name: a\nuserChrome: c.css\n"}, {"c.css", "/* a */"}});
  TempDir home;
  TempDir config;
  struct Layout {
    std::string root, folder, browser, name;
  } layouts[] = {
      {config / "zen", "zzzzzzzz.Default (release)", "Zen", "Default (release)"},
      {config / "floorp", "pppppppp.default-release", "Floorp", "default-release"},
      {home / ".mullvad/mullvadbrowser", "mmmmmmmm.default-release", "Mullvad Browser",
       "default-release"},
  };
  for (const Layout& l : layouts) {
    WriteTextFile(l.root + "/profiles.ini", "[Profile0]\nName=" + l.name + "\nIsRelative=1\nPath=" +
                                                l.folder + "\nDefault=1\n");
    WriteTextFile(l.root + "/" + l.folder + "/prefs.js", "");
  }
  RunOptions run{.home = home.path(),
                 .env = {{"VELUM_GIT_HOST", git.Base()}, {"XDG_CONFIG_HOME", config.path()}}};
  auto r = RunVelum({"use", "o/a", "-a", "--skip-manifest-source"}, run);
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string out = StripAnsi(r.out);
  for (const Layout& l : layouts) {
    EXPECT_EQ(ReadTextFile(l.root + "/" + l.folder + "/chrome/userChrome.css"), "/* a */");
    EXPECT_NE(out.find("• With profile " + l.browser + " " + l.name + " (" + l.folder + ")"),
              std::string::npos)
        << out;
  }
}

TEST(EmptyChoice, NothingTickedAtThePromptIsAFailure) {
  GitServer git;
  ASSERT_TRUE(git.running());
  git.Commit("o/a", {{"velum.yaml", "name: a\nuserChrome: c.css\n"}, {"c.css", "/* a */"}});
  TempDir home;
  // No profile is anyone's default: nothing is ticked.
  std::filesystem::create_directories(home / ".mozilla/firefox/aaaaaaaa.one");
  WriteTextFile(home / ".mozilla/firefox/profiles.ini",
                "[Profile0]\nName=one\nIsRelative=1\nPath=aaaaaaaa.one\n");
  RunOptions run{.home = home.path(),
                 .env = {{"VELUM_GIT_HOST", git.Base()}, {"XDG_CONFIG_HOME", ""}}};
  auto r = RunVelumInTerminal({"use", "o/a", "--skip-manifest-source"}, run,
                              {{"Select profiles", kKeyEnter}});
  EXPECT_EQ(r.status, 1) << r.output;
  EXPECT_NE(StripAnsi(r.output).find("No profile chosen: nothing was installed."),
            std::string::npos)
      << r.output;
  EXPECT_FALSE(PathExists(home / ".mozilla/firefox/aaaaaaaa.one/chrome"));
}

// Two profiles in folders of the user's choice with the same folder name.
TEST(ProfileIdentity, SameFolderNamesKeepSeparateRecordsAndOldOnesMoveOnce) {
  GitServer git;
  ASSERT_TRUE(git.running());
  git.Commit("o/a", {{"velum.yaml", "name: a\nuserChrome: c.css\n"}, {"c.css", "/* a */"}});
  git.Commit("o/b", {{"velum.yaml", "name: b\nuserChrome: c.css\n"}, {"c.css", "/* b */"}});
  TempDir home;
  const std::string one = home / "one/work-profile";
  const std::string two = home / "two/work-profile";
  const std::string solo = home / ".mozilla/firefox/ssssssss.solo";
  for (const auto& p : {one, two, solo}) {
    std::filesystem::create_directories(p);
    WriteTextFile(p + "/prefs.js", "");
  }
  WriteTextFile(home / ".mozilla/firefox/profiles.ini",
                "[Profile0]\nName=Work\nIsRelative=0\nPath=" + one +
                    "\n\n[Profile1]\nName=Play\nIsRelative=0\nPath=" + two +
                    "\n\n[Profile2]\nName=solo\nIsRelative=1\nPath=ssssssss.solo\n");
  RunOptions run{.home = home.path(),
                 .env = {{"VELUM_GIT_HOST", git.Base()}, {"XDG_CONFIG_HOME", ""}}};
  const std::string registry = home / ".config/velum/currently.yaml";

  ASSERT_EQ(RunVelum({"use", "o/a", "--profiles", one, "--skip-manifest-source"}, run).status, 0);
  auto r = RunVelum({"use", "o/b", "--profiles", "Play", "--skip-manifest-source"}, run);
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(StripAnsi(r.out).find("Installed into profile Firefox Play (work-profile)"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(ReadTextFile(registry), one + ": o/a\n" + two + ": o/b\n");
  r = RunVelum({"reapply"}, run);
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(ReadTextFile(one + "/chrome/userChrome.css"), "/* a */");
  EXPECT_EQ(ReadTextFile(two + "/chrome/userChrome.css"), "/* b */");

  // Records of an earlier velum, by folder name: the one profile named
  // ssssssss.solo takes its record; work-profile could be either, and is
  // applied to neither.
  WriteTextFile(registry, "ssssssss.solo: o/b\nwork-profile: o/b\n");
  r = RunVelum({"reapply"}, run);
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(StripAnsi(r.out).find("the record is applied to none of them"), std::string::npos)
      << r.out;
  EXPECT_EQ(ReadTextFile(registry), solo + ": o/b\nwork-profile: o/b\n");
  EXPECT_EQ(ReadTextFile(solo + "/chrome/userChrome.css"), "/* b */");
  EXPECT_EQ(ReadTextFile(one + "/chrome/userChrome.css"), "/* a */");
}

}  // namespace
}  // namespace velum
