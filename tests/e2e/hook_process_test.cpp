// A theme's hooks through the binary: velum returns when the hook's shell
// exits, shows what it prints indented under its step, and gives it the
// profile path and Firefox version as environment variables.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>

#include "support/git_server.h"
#include "support/testing.h"
#include "support/velum_terminal.h"

namespace velum {
namespace {

using namespace velum::testing;
using ::testing::HasSubstr;

TEST(HookProcess, BackgroundChildrenDoNotHoldVelumAndValuesComeAsVariables) {
  GitServer git;
  ASSERT_TRUE(git.running());
  TempDir home, profiles;
  // A folder name that would break an unquoted template value.
  std::string profile = profiles / "abcd1234.my profile's";
  WriteTextFile(profile + "/prefs.js",
                "user_pref(\"browser.startup.homepage_override.mstone\", \"91.0\");\n");
  git.Commit("o/hooked",
             {{"velum.yaml",
               "name: hooked\nuserChrome: c.css\nrun:\n"
               "  before: sleep 20 & echo started; echo \"version $VELUM_FIREFOX_VERSION\"\n"
               "  after: printf '%s\\n' \"$VELUM_PROFILE_PATH\" > \"$VELUM_PROFILE_PATH/seen\"; "
               "echo done\n"},
              {"c.css", "c"}});
  auto start = std::chrono::steady_clock::now();
  auto r = RunVelumInTerminal({"use", "o/hooked", "--profiles", profile, "--skip-manifest-source"},
                              {.home = home.path(), .env = {{"VELUM_GIT_HOST", git.Base()}}},
                              {{"sleep 20", "y\r"}, {"VELUM_PROFILE_PATH", "y\r"}});
  double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ASSERT_EQ(r.status, 0) << r.stalled << "\n" << r.output;
  EXPECT_LT(took, 15.0);
  std::string out = StripAnsi(r.output);
  EXPECT_THAT(out, HasSubstr("\r\n  started\r\n  version 91.0\r\n\r\n"));
  EXPECT_THAT(out, HasSubstr("\r\n  done\r\n\r\n"));
  EXPECT_EQ(ReadTextFile(profile + "/seen"), profile + "\n");
}

}  // namespace
}  // namespace velum
