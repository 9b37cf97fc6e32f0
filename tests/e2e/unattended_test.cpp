// velum without a terminal (scripts, CI): every choice it would ask for is
// either taken from the command line, taken by a rule it says, or a failure;
// and reapply repeats the variant that was chosen.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/git_server.h"
#include "support/testing.h"

namespace velum {
namespace {

using namespace velum::testing;
using ::testing::HasSubstr;
using ::testing::Not;

const char* kShades = R"(name: shades
userChrome: userChrome.css
default variant: light
variants:
  light: {}
  dark:
    userChrome: dark.css
  night:
    branch: night
)";

class UnattendedTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(git.running());
    git.Commit("owner/shades", {{"velum.yaml", kShades},
                                {"userChrome.css", "/* light */\n"},
                                {"dark.css", "/* dark */\n"}});
    git.Commit("owner/shades", {{"userChrome.css", "/* night */\n"}}, "night");
    git.Commit("owner/nodefault", {{"velum.yaml",
                                    "name: nodefault\nuserChrome: c.css\n"
                                    "variants:\n  zeta: {}\n  alpha: {}\n"},
                                   {"c.css", "c"}});
    git.Commit("owner/hooked", {{"velum.yaml",
                                 "name: hooked\nuserChrome: c.css\n"
                                 "run:\n  before: touch {{{profile_path}}}/before-ran\n"
                                 "  after: touch {{{profile_path}}}/after-ran\n"},
                                {"c.css", "c"}});
    p = profile("abcd1234.default");
  }

  std::string profile(const std::string& name) {
    std::string path = profiles / name;
    WriteTextFile(path + "/prefs.js",
                  "user_pref(\"browser.startup.homepage_override.mstone\", \"128.0\");\n");
    return path;
  }

  RunOptions run() { return {.home = home.path(), .env = {{"VELUM_GIT_HOST", git.Base()}}}; }
  std::string registry() { return ReadTextFile(home / ".config/velum/currently.yaml"); }
  std::string chrome() { return ReadTextFile(p + "/chrome/userChrome.css"); }

  GitServer git;
  TempDir home;
  TempDir profiles;
  std::string p;
};

// Each choice without a terminal: the profiles must be named; a variant is
// the theme's default (said, with the others) or a failure listing them; a
// hook is not run, and the output says why.
TEST_F(UnattendedTest, EveryChoiceWithoutATerminal) {
  auto unnamed = RunVelum({"use", "owner/shades", "--profiles-dir", profiles.path()}, run());
  EXPECT_EQ(unnamed.status, 1) << unnamed.out;
  EXPECT_THAT(StripAnsi(unnamed.out),
              HasSubstr("• no profile chosen: without a terminal, name the profiles with "
                        "--profiles=PATHS or choose all of them with --all-profiles (-a)\n"));
  EXPECT_FALSE(PathExists(p + "/chrome"));

  auto noDefault =
      RunVelum({"use", "owner/nodefault", "-a", "--profiles-dir", profiles.path()}, run());
  EXPECT_EQ(noDefault.status, 1) << noDefault.out;
  std::string out = StripAnsi(noDefault.out);
  EXPECT_THAT(out, HasSubstr("• no variant chosen: the theme names no default variant"));
  EXPECT_THAT(out, HasSubstr("(one of alpha, zeta)\n"));
  EXPECT_FALSE(PathExists(p + "/chrome"));

  auto hooked = RunVelum({"use", "owner/hooked", "-a", "--profiles-dir", profiles.path()}, run());
  ASSERT_EQ(hooked.status, 0) << hooked.out;
  out = StripAnsi(hooked.out);
  EXPECT_THAT(out, HasSubstr("The theme's pre-install script was not run: there is no terminal "
                             "to ask whether it may run.\n"));
  EXPECT_THAT(out, HasSubstr("The theme's post-install script was not run: there is no "
                             "terminal to ask whether it may run.\n"));
  EXPECT_FALSE(PathExists(p + "/before-ran"));
  EXPECT_FALSE(PathExists(p + "/after-ran"));
  EXPECT_EQ(chrome(), "c");

  auto byDefault =
      RunVelum({"use", "owner/shades", "-a", "--profiles-dir", profiles.path()}, run());
  ASSERT_EQ(byDefault.status, 0) << byDefault.out;
  EXPECT_THAT(StripAnsi(byDefault.out),
              HasSubstr("• Installing the default variant light (the others: dark, night)\n"));
  EXPECT_EQ(chrome(), "/* light */\n");
  EXPECT_EQ(registry(), p + ":\n  theme: owner/shades\n  variant: light\n");
}

// The variant chosen with use is installed again by reapply, without a
// question; the edits made by hand since are named first (and replaced,
// after being kept, as --replace-edits asks).
TEST_F(UnattendedTest, ReapplyInstallsTheChosenVariantAgain) {
  auto used = RunVelum({"use", "owner/shades", "night", "-p", p}, run());
  ASSERT_EQ(used.status, 0) << used.out;
  EXPECT_EQ(chrome(), "/* night */\n");
  EXPECT_EQ(registry(), p + ":\n  theme: owner/shades\n  variant: night\n");

  WriteTextFile(p + "/chrome/userChrome.css", "/* mine */\n");
  auto again = RunVelum({"reapply", "--replace-edits", "--profiles-dir", profiles.path()}, run());
  ASSERT_EQ(again.status, 0) << again.out;
  std::string out = StripAnsi(again.out);
  EXPECT_THAT(out, HasSubstr("• Apply theme owner/shades (variant night) to profile Firefox "
                             "default (abcd1234.default)\n"));
  EXPECT_THAT(out, HasSubstr("Profile Firefox default (abcd1234.default) was changed by hand "
                             "since velum last wrote its theme: chrome/userChrome.css"));
  EXPECT_THAT(out, Not(HasSubstr("default variant")));
  EXPECT_EQ(chrome(), "/* night */\n");
  EXPECT_EQ(ReadTextFile(p + "/chrome.bak/userChrome.css"), "/* mine */\n");
  EXPECT_EQ(registry(), p + ":\n  theme: owner/shades\n  variant: night\n");

  // Unchanged since: nothing to warn about.
  auto third = RunVelum({"reapply", "--profiles-dir", profiles.path()}, run());
  ASSERT_EQ(third.status, 0) << third.out;
  EXPECT_THAT(StripAnsi(third.out), Not(HasSubstr("changed by hand")));
  EXPECT_EQ(chrome(), "/* night */\n");
}

// A record of an earlier velum (the reference alone) still reapplies:
// without a terminal the theme's default variant, which is then recorded.
TEST_F(UnattendedTest, AnOldRecordStillReapplies) {
  WriteTextFile(home / ".config/velum/currently.yaml", "abcd1234.default: owner/shades\n");
  auto r = RunVelum({"reapply", "--profiles-dir", profiles.path()}, run());
  ASSERT_EQ(r.status, 0) << r.out;
  std::string out = StripAnsi(r.out);
  EXPECT_THAT(
      out, HasSubstr("• Apply theme owner/shades to profile Firefox default (abcd1234.default)\n"));
  EXPECT_THAT(out, HasSubstr("Installing the default variant light"));
  EXPECT_EQ(chrome(), "/* light */\n");
  // The record of the earlier velum moved to the profile's path.
  EXPECT_EQ(registry(), p + ":\n  theme: owner/shades\n  variant: light\n");
}

}  // namespace
}  // namespace velum
