// Installing the real themes kept beside the repository (test data), when
// they are there.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "install/assets.h"
#include "install/stylesheets.h"
#include "install/userjs.h"
#include "support/testing.h"

namespace velum {
namespace {

using testing::ReadTextFile;
using testing::TempDir;
namespace fs = std::filesystem;

// The ".." is folded as text, without touching the disk, so a path can be built even when the
// themes are not there.
std::string realTheme(const std::string& name) {
  return (fs::path(testing::SourceDir()) / ".." / "shared" / "realthemes" / name)
      .lexically_normal()
      .string();
}

// The regular files below a folder, relative to it.
std::vector<std::string> filesBelow(const std::string& dir) {
  std::vector<std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    if (e.is_regular_file()) files.push_back(fs::relative(e.path(), dir).string());
  }
  // Directory iteration has no fixed order, and the lists are compared element by element.
  std::sort(files.begin(), files.end());
  return files;
}

// One theme with the manifest values it is installed with. Paths are relative to the theme's root,
// and an empty string stands for an entry the manifest does not name.
struct RealCase {
  std::string theme;
  std::string userChrome, userContent, userJS, copyFrom;
  std::vector<std::string> assets;
  std::vector<std::string> assetFolders;  // theme folders mirrored into the profile
};

// Runs the four installation steps in the order StageInstall uses, each theme into its own
// temporary profile, then compares the profile with the theme's files.
TEST(RealThemesTest, InstallIntoAFreshProfile) {
  RealCase cases[] = {
      {"lepton",
       "userChrome.css",
       "userContent.css",
       "user.js",
       "",
       {"css/**", "icons/**"},
       {"css", "icons"}},
      {"gnome",
       "userChrome.css",
       "userContent.css",
       "configuration/user.js",
       "",
       {"theme/**"},
       {"theme"}},
      {"simplefox",
       "chrome/userChrome.css",
       "chrome/userContent.css",
       "",
       "chrome",
       {"chrome/*.css"},
       {}},
  };
  for (const auto& c : cases) {
    std::string root = realTheme(c.theme);
    // GTEST_SKIP returns from the whole test, so the first missing theme ends the loop too.
    if (!fs::is_directory(root)) GTEST_SKIP() << "no real themes at " << root;
    TempDir profile;
    // The stylesheet steps write into chrome but do not make it.
    fs::create_directories(profile / "chrome");
    Manifest m = DefaultManifest();
    m.DownloadedTo = root;
    m.UserChrome = c.userChrome;
    m.UserContent = c.userContent;
    m.UserJS = c.userJS;
    m.CopyFrom = c.copyFrom;
    m.Assets = c.assets;
    ASSERT_TRUE(InstallUserChrome(m, "linux", Variant(), profile.path()).ok());
    ASSERT_TRUE(InstallUserContent(m, "linux", Variant(), profile.path()).ok());
    ASSERT_TRUE(InstallUserJS(m, "linux", Variant(), profile.path()).ok());
    ASSERT_TRUE(InstallAssets(m, "linux", Variant(), profile.path()).ok()) << c.theme;

    EXPECT_EQ(ReadTextFile(profile / "chrome/userChrome.css"),
              ReadTextFile(root + "/" + c.userChrome));
    std::string userJS = ReadTextFile(profile / "user.js");
    if (!c.userJS.empty()) {
      // With a start position of 0, rfind can match only at the very beginning. The installed
      // user.js must therefore open with the theme's text, while more may follow it.
      EXPECT_EQ(userJS.rfind(ReadTextFile(root + "/" + c.userJS), 0), 0u) << c.theme;
    }
    // Checked outside the condition above, because the preference must be there even for
    // simplefox, which names no user.js.
    EXPECT_NE(userJS.find("toolkit.legacyUserProfileCustomizations.stylesheets"),
              std::string::npos);
    for (const auto& folder : c.assetFolders) {
      // Equal lists mean that no file is missing and none is extra; the contents are not compared
      // here.
      EXPECT_EQ(filesBelow(profile / ("chrome/" + folder)), filesBelow(root + "/" + folder))
          << c.theme << " " << folder;
    }
  }
}

}  // namespace
}  // namespace velum
