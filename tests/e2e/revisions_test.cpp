// The revision that fits each profile's Firefox, with the gallery's copy of
// firefox-gnome-theme (test data beside the repository, skipped when
// absent), which keeps a tag per Firefox release it supported: a profile on
// Firefox 140 gets the v140 tree and one on 153 the default branch, in one
// run; status names each revision and why, and update moves a profile on
// once its Firefox catches up.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/git_server.h"
#include "support/testing.h"

namespace velum {
namespace {

using namespace velum::testing;
using ::testing::HasSubstr;

const char kGitHub[] = "https://github.com/";
const char kRepo[] = "rafaelmardojai/firefox-gnome-theme";

std::string galleryBundle() {
  return SourceDir() + "/../shared/gallery/rafaelmardojai+firefox-gnome-theme.bundle";
}

class RevisionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!PathExists(galleryBundle())) GTEST_SKIP() << "no theme gallery beside the repository";
    ASSERT_TRUE(git.running());
    auto r = RunShell("git clone -q --bare '" + galleryBundle() + "' '" + served() + "'");
    ASSERT_EQ(r.status, 0) << r.out;
  }
  std::string served() const { return git.root() + "/" + kRepo; }
  std::string at(const std::string& ref, const std::string& file) {
    return RunShell("git show '" + ref + ":" + file + "'", served()).out;
  }
  std::string profile(const std::string& name, const std::string& firefox) {
    std::string path = profiles / name;
    WriteTextFile(path + "/prefs.js", "user_pref(\"browser.startup.homepage_override.mstone\", \"" +
                                          firefox + "\");\n");
    return path;
  }
  RunOptions run() {
    return {.home = home.path(),
            .env = {{"GIT_CONFIG_COUNT", "1"},
                    {"GIT_CONFIG_KEY_0", "url." + git.Base() + ".insteadOf"},
                    {"GIT_CONFIG_VALUE_0", kGitHub},
                    {"GIT_TERMINAL_PROMPT", "0"}}};
  }
  RunResult velum(std::vector<std::string> args) {
    args.insert(args.end(), {"--profiles-dir", profiles.path()});
    return RunVelum(args, run());
  }

  GitServer git;
  TempDir home, profiles;
};

TEST_F(RevisionsTest, EachProfileGetsTheRevisionForItsFirefox) {
  const std::string part = "theme/parts/urlbar.css";
  ASSERT_NE(at("v140", part), at("master", part));
  std::string esr = profile("aaaaaaaa.esr", "140.0");
  std::string now = profile("bbbbbbbb.now", "153.0");

  auto used = velum({"use", "gnome", "-a"});
  ASSERT_EQ(used.status, 0) << used.out;
  std::string out = StripAnsi(used.out);
  EXPECT_THAT(out, HasSubstr("Revision v140 for aaaaaaaa.esr: made for Firefox 140; the newest "
                             "revision is for Firefox 149.1, newer than this profile's 140"));
  EXPECT_THAT(out, HasSubstr("The default branch for bbbbbbbb.now: Firefox 153 is served by the "
                             "theme's newest revision"));
  EXPECT_EQ(ReadTextFile(esr + "/chrome/" + part), at("v140", part));
  EXPECT_EQ(ReadTextFile(now + "/chrome/" + part), at("master", part));

  auto status = velum({"status"});
  ASSERT_EQ(status.status, 0) << status.out;
  std::string shown = StripAnsi(status.out);
  EXPECT_THAT(shown, HasSubstr("  • Revision v140: made for Firefox 140;"));
  EXPECT_THAT(shown, HasSubstr("  • The default branch: Firefox 153 is served"));
  EXPECT_THAT(shown, ::testing::Not(HasSubstr("Behind")));
  EXPECT_EQ(velum({"update", "--check"}).status, 0);

  // Firefox caught up: status and update agree that the default branch fits.
  profile("aaaaaaaa.esr", "150.0");
  status = velum({"status"});
  EXPECT_THAT(StripAnsi(status.out),
              HasSubstr("Behind its remote: the default branch fits this profile now"));
  auto update = velum({"update"});
  ASSERT_EQ(update.status, 0) << update.out;
  EXPECT_EQ(ReadTextFile(esr + "/chrome/" + part), at("master", part));
  EXPECT_EQ(velum({"update", "--check"}).status, 0);
}

// A branch the user names wins over the revision for the profile's Firefox.
TEST_F(RevisionsTest, TheUsersOwnChoiceWins) {
  std::string esr = profile("aaaaaaaa.esr", "140.0");
  auto used = velum({"use", "gnome", "beta", "-p", esr});
  ASSERT_EQ(used.status, 0) << used.out;
  EXPECT_THAT(StripAnsi(used.out), ::testing::Not(HasSubstr("Revision v140")));
  EXPECT_EQ(ReadTextFile(esr + "/chrome/theme/parts/urlbar.css"),
            at("beta", "theme/parts/urlbar.css"));
}

}  // namespace
}  // namespace velum
