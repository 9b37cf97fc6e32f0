#include "install/installed_files.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "support/testing.h"

namespace velum {
namespace {

using ::testing::ElementsAre;
using testing::TempDir;
using testing::WriteTextFile;

TEST(InstalledFiles, FingerprintsChromeAndUserJSAndTellsChanges) {
  if (!testing::CanMakeSymlinks()) GTEST_SKIP() << "needs symbolic links, which wine cannot make";
  TempDir profile;
  WriteTextFile(profile / "chrome/userChrome.css", "/* theme */");
  WriteTextFile(profile / "chrome/icons/a.svg", "<svg/>");
  WriteTextFile(profile / "user.js", "user_pref(\"a\", 1);");
  WriteTextFile(profile / "prefs.js", "not velum's");
  std::filesystem::create_symlink("icons/a.svg", profile / "chrome/link.svg");
  auto installed = FingerprintInstalledFiles(profile.path());
  std::vector<std::string> paths;
  for (const auto& [path, fingerprint] : installed) paths.push_back(path);
  EXPECT_THAT(paths, ElementsAre("chrome/icons/a.svg", "chrome/link.svg", "chrome/userChrome.css",
                                 "user.js"));
  EXPECT_TRUE(ChangedFiles(installed, FingerprintInstalledFiles(profile.path())).empty());

  WriteTextFile(profile / "chrome/userChrome.css", "/* edited */");
  WriteTextFile(profile / "chrome/mine.css", "new");
  ASSERT_TRUE(std::filesystem::remove(profile / "chrome/icons/a.svg"));
  EXPECT_THAT(ChangedFiles(installed, FingerprintInstalledFiles(profile.path())),
              ElementsAre("chrome/icons/a.svg", "chrome/mine.css", "chrome/userChrome.css"));
}

}  // namespace
}  // namespace velum
