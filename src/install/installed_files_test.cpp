#include "install/installed_files.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "support/testing.h"

namespace velum {
namespace {

using ::testing::ElementsAre;
using testing::TempDir;
using testing::WriteTextFile;

TEST(InstalledFiles, FingerprintsChromeAndUserJSAndTellsChanges) {
#ifdef _WIN32
  GTEST_SKIP() << "needs symbolic links, which wine cannot make";
#else
  TempDir profile;
  WriteTextFile(profile / "chrome/userChrome.css", "/* theme */");
  WriteTextFile(profile / "chrome/icons/a.svg", "<svg/>");
  WriteTextFile(profile / "user.js", "user_pref(\"a\", 1);");
  WriteTextFile(profile / "prefs.js", "not velum's");
  ASSERT_EQ(symlink("icons/a.svg", (profile / "chrome/link.svg").c_str()), 0);
  auto installed = FingerprintInstalledFiles(profile.path());
  std::vector<std::string> paths;
  for (const auto& [path, fingerprint] : installed) paths.push_back(path);
  EXPECT_THAT(paths, ElementsAre("chrome/icons/a.svg", "chrome/link.svg", "chrome/userChrome.css",
                                 "user.js"));
  EXPECT_TRUE(ChangedFiles(installed, FingerprintInstalledFiles(profile.path())).empty());

  WriteTextFile(profile / "chrome/userChrome.css", "/* edited */");
  WriteTextFile(profile / "chrome/mine.css", "new");
  ASSERT_EQ(unlink((profile / "chrome/icons/a.svg").c_str()), 0);
  EXPECT_THAT(ChangedFiles(installed, FingerprintInstalledFiles(profile.path())),
              ElementsAre("chrome/icons/a.svg", "chrome/mine.css", "chrome/userChrome.css"));
#endif
}

}  // namespace
}  // namespace velum
