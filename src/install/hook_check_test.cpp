#include "install/hook_check.h"

#include <gtest/gtest.h>

#include "support/testing.h"

namespace velum {
namespace {

using testing::ScopedEnv;
using testing::TempDir;
using testing::WriteTextFile;

// Without bash on PATH a theme with a hook fails the check, naming the hook;
// one without hooks does not need bash.
TEST(CheckHooks, BashIsNeededForAHook) {
  TempDir profile, noPrograms;
  WriteTextFile(profile / "prefs.js",
                "user_pref(\"browser.startup.homepage_override.mstone\", \"128.0\");\n");
  FirefoxProfile p;
  p.Path = profile.path();
  ScopedEnv path("PATH", noPrograms.path());
  const struct {
    std::string before, after, error;
  } cases[] = {
      {"", "", ""},
      {"echo {{profile_path}}", "",
       "while running pre-install script: bash is needed to run the hook \"echo "
       "{{profile_path}}\", and it is not on PATH"},
      {"", "rm -f x\necho \x1b[31m",
       "while running post-install script: bash is needed to run the hook \"rm -f x\\necho "
       "\\x1b[31m\", and it is not on PATH"},
  };
  for (const auto& c : cases) {
    Manifest m = DefaultManifest();
    m.Run.Before = c.before;
    m.Run.After = c.after;
    Status st = CheckHooks(m, p);
    EXPECT_EQ(st.ok() ? "" : st.error().text(), c.error) << c.before << c.after;
  }
}

}  // namespace
}  // namespace velum
