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

// A hook's template is bounded before it is parsed: deep nesting is refused
// at once instead of taking minutes and gigabytes.
TEST(CheckHooks, TemplatesAreBoundedBeforeParsing) {
  TempDir dir;
  FirefoxProfile profile;
  profile.Path = dir / "p/abcd1234.default";
  WriteTextFile(profile.Path + "/prefs.js",
                "user_pref(\"browser.startup.homepage_override.mstone\", \"91.0\");\n");
  std::string deep;
  for (int i = 0; i < 70000; ++i) deep += "{{#profile_path}}";
  struct Case {
    std::string before, after, want;
  } cases[] = {
      {"echo {{profile_path}}", "true", ""},
      {deep, "",
       "while running pre-install script: invalid command template \"" + deep.substr(0, 200) +
           "…\": Sections nested deeper than 32 at 544"},
      {"", std::string(70000, 'x'),
       "while running post-install script: invalid command template \"" + std::string(200, 'x') +
           "…\": Template longer than 65536 bytes"},
      {"{{#a}}", "", "while running pre-install script: invalid command template \"{{#a}}\": "},
  };
  for (const auto& c : cases) {
    Manifest m = DefaultManifest();
    m.Run.Before = c.before;
    m.Run.After = c.after;
    Status s = CheckHooks(m, profile);
    if (c.want.empty()) {
      EXPECT_TRUE(s.ok()) << s.error().text();
    } else {
      ASSERT_FALSE(s.ok());
      EXPECT_EQ(s.error().text().substr(0, c.want.size()), c.want);
    }
  }
}

}  // namespace
}  // namespace velum
