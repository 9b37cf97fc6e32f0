// The profiles as Firefox knows them: its profiles.ini, with the names it
// shows and the profile it starts with.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/git_server.h"
#include "support/testing.h"
#include "support/velum_terminal.h"

namespace velum {
namespace {

using namespace velum::testing;

// A home folder in which Firefox made three profiles, one of them in a
// folder of the user's choice, beside an old profile folder that
// profiles.ini no longer lists.
class FirefoxProfilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(git.running());
    git.Commit("o/a", {{"velum.yaml", "name: a\nuserChrome: c.css\n"}, {"c.css", "/* a */"}});
    for (const std::string& p : {release, esr, custom, unlisted}) {
      std::filesystem::create_directories(p);
    }
    WriteTextFile(root + "/profiles.ini",
                  "[Profile2]\nName=Work\nIsRelative=0\nPath=" + custom +
                      "\n\n"
                      "[Profile1]\nName=default-release\nIsRelative=1\nPath=aaaaaaaa.default-"
                      "release\nDefault=1\n\n"
                      "[Profile0]\nName=default-esr\nIsRelative=1\nPath=bbbbbbbb.default-esr\n\n"
                      "[General]\nStartWithLastProfile=1\nVersion=2\n\n"
                      "[Install3B6073811A6ABF12]\nDefault=bbbbbbbb.default-esr\nLocked=1\n");
    WriteTextFile(root + "/installs.ini",
                  "[3B6073811A6ABF12]\nDefault=bbbbbbbb.default-esr\nLocked=1\n");
  }

  RunOptions run() {
    return {.home = home.path(),
            .env = {{"VELUM_GIT_HOST", git.Base()}, {"XDG_CONFIG_HOME", ""}}};
  }
  bool installed(const std::string& profile) {
    return PathExists(profile + "/chrome/userChrome.css");
  }

  GitServer git;
  TempDir home;
  std::string root = home / ".mozilla/firefox";
  std::string release = root + "/aaaaaaaa.default-release";
  std::string esr = root + "/bbbbbbbb.default-esr";
  std::string custom = home / "Work profile";
  std::string unlisted = root + "/cccccccc.old";
};

TEST_F(FirefoxProfilesTest, ThePromptOffersFirefoxsNamesDefaultFirstAndTicked) {
  auto r = RunVelumInTerminal({"use", "o/a", "--skip-manifest-source"}, run(),
                              {{"Select profiles", kKeyEnter}});
  ASSERT_EQ(r.status, 0) << r.stalled << "\n" << r.output;
  std::string screen = StripAnsi(r.output);
  size_t first = screen.find("❯ ◉ Firefox default-esr (bbbbbbbb.default-esr)");
  size_t second = screen.find("◯ Firefox Work (Work profile)");
  size_t third = screen.find("◯ Firefox default-release (aaaaaaaa.default-release)");
  EXPECT_NE(first, std::string::npos) << screen;
  EXPECT_LT(first, second) << screen;
  EXPECT_LT(second, third) << screen;
  EXPECT_EQ(screen.find("cccccccc.old"), std::string::npos) << screen;
  // Enter alone takes the default profile.
  EXPECT_TRUE(installed(esr));
  EXPECT_FALSE(installed(release));
  EXPECT_FALSE(installed(custom));
  EXPECT_EQ(ReadTextFile(home / ".config/velum/currently.yaml"), esr + ": o/a\n");
}

TEST_F(FirefoxProfilesTest, AllProfilesAndFirefoxNames) {
  auto r = RunVelum({"use", "o/a", "-a", "--skip-manifest-source"}, run());
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(installed(esr));
  EXPECT_TRUE(installed(release));
  EXPECT_TRUE(installed(custom));
  EXPECT_FALSE(installed(unlisted));
  EXPECT_EQ(ReadTextFile(home / ".config/velum/currently.yaml"),
            release + ": o/a\n" + esr + ": o/a\n" + custom + ": o/a\n");

  // --profiles takes Firefox's name of a profile as well as a folder name.
  ASSERT_EQ(RunVelum({"restore", "-a"}, run()).status, 0);
  r = RunVelum({"use", "o/a", "--profiles", "Work,aaaaaaaa.default-release",
                "--skip-manifest-source"},
               run());
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(installed(custom));
  EXPECT_TRUE(installed(release));
  EXPECT_FALSE(installed(esr));

  // --profiles-dir: the folder scan of that folder, profiles.ini or not.
  r = RunVelum({"use", "o/a", "-a", "--profiles-dir", root, "--skip-manifest-source"}, run());
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(installed(unlisted));
}

TEST_F(FirefoxProfilesTest, AMalformedProfilesIniIsAWarningAndTheFolderIsScanned) {
  WriteTextFile(root + "/profiles.ini", "[Profile0\nName=broken\n");
  auto r = RunVelum({"use", "o/a", "-a", "--skip-manifest-source"}, run());
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(StripAnsi(r.out + r.err).find("Couldn't read the list of Firefox profiles"),
            std::string::npos)
      << r.out << r.err;
  EXPECT_TRUE(installed(esr));
  EXPECT_TRUE(installed(release));
  EXPECT_TRUE(installed(unlisted));
  EXPECT_FALSE(installed(custom));
}

}  // namespace
}  // namespace velum
