#include "install/assets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "support/testing.h"

namespace velum {
namespace {

using testing::CaptureOutput;
using testing::ReadTextFile;
using testing::ScopedEnv;
using testing::TempDir;
using testing::WriteTextFile;
namespace fs = std::filesystem;
using Files = std::vector<std::string>;

class AssetsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* f :
         {"theme/chrome/userChrome.css", "theme/chrome/icons/a.svg", "theme/chrome/icons/b.svg",
          "theme/icons/a.svg", "theme/user.js", "theme/x.txt", "theme/a/b/keep",
          "theme_evil/secret.txt", "elsewhere/e.txt"}) {
      WriteTextFile(dir_ / f, f);
    }
    fs::create_directories(dir_ / "profile/chrome");
    manifest_ = DefaultManifest();
    manifest_.DownloadedTo = root();
  }

  std::string root() const { return dir_ / "theme"; }
  std::string profile() const { return dir_ / "profile"; }

  // The files in the profile folder, relative to it.
  Files profileFiles() const {
    Files files;
    for (const auto& e : fs::recursive_directory_iterator(profile())) {
      if (e.is_regular_file()) files.push_back(fs::relative(e.path(), profile()).string());
    }
    std::sort(files.begin(), files.end());
    return files;
  }

  struct Outcome {
    Status status;
    std::string out;
    std::string err;
  };
  Outcome install(Files assets, const std::string& copyFrom = "", const Variant& variant = {}) {
    manifest_.Assets = std::move(assets);
    manifest_.CopyFrom = copyFrom;
    ScopedEnv debug("DEBUG", "1");
    CaptureOutput capture;
    Status st = InstallAssets(manifest_, "linux", variant, profile());
    std::string out = capture.Stdout();
    return {st, out, capture.Stderr()};
  }

  TempDir dir_;
  Manifest manifest_;
};

TEST_F(AssetsTest, WhatGoesWhere) {
  std::string outside = "is outside of the theme's root \"" + root() + "\"\n";
  struct Case {
    Files assets;
    std::string copyFrom;
    Files want;
    std::string err;
  } cases[] = {
      {{}, "", {}, ""},
      {{"chrome/**"},
       "chrome",
       {"chrome/icons/a.svg", "chrome/icons/b.svg", "chrome/userChrome.css"},
       ""},
      {{"icons/**"}, "", {"chrome/icons/a.svg"}, ""},
      // Nothing lands beside the chrome folder (user.js has its own route).
      {{"user.js"},
       "chrome",
       {},
       "asset \"" + root() + "/user.js\" would be written to \"" + profile() +
           "/user.js\", outside of the profile's chrome folder \"" + profile() + "/chrome\"\n"},
      {{"chrome"}, "", {}, ""},  // a folder: skipped
      {{"x.txt"},
       "a/b",
       {},
       "asset \"" + root() + "/x.txt\" would be written to \"" + dir_.path() +
           "/x.txt\", outside of the profile folder \"" + profile() + "\"\n"},
      {{"x.txt", "user.js"},
       "..",
       {},
       "copy from \"" + dir_.path() + "\" " + outside + "copy from \"" + dir_.path() + "\" " +
           outside},
      {{"../elsewhere/**"}, "", {}, "asset \"" + (dir_ / "elsewhere/e.txt") + "\" " + outside},
      // A sibling whose name merely begins with the theme root's name is outside too.
      {{"../theme_evil/**"},
       "",
       {},
       "asset \"" + (dir_ / "theme_evil/secret.txt") + "\" " + outside},
      {{"../theme/x.txt"}, "", {"chrome/x.txt"}, ""},
  };
  for (const auto& c : cases) {
    fs::remove_all(profile());
    fs::create_directories(dir_ / "profile/chrome");
    Outcome o = install(c.assets, c.copyFrom);
    ASSERT_TRUE(o.status.ok()) << o.status.error().text();
    EXPECT_EQ(profileFiles(), c.want) << c.assets.size();
    EXPECT_EQ(o.err, c.err);
  }
}

TEST_F(AssetsTest, FilesAreCopiedByteForByte) {
  std::string bytes("\x00\x01\xff\r\n<svg/>", 10);
  WriteTextFile(dir_ / "theme/icons/a.svg", bytes);
  ASSERT_TRUE(install({"icons/*"}).status.ok());
  EXPECT_EQ(ReadTextFile(dir_ / "profile/chrome/icons/a.svg"), bytes);
}

TEST_F(AssetsTest, DuplicatesAndFolders) {
  manifest_.Assets = {"x.txt", "x.txt", "icons"};
  auto gathered = AssetsPaths(manifest_, "linux", Variant(), profile());
  ASSERT_TRUE(gathered.ok());
  EXPECT_EQ(*gathered, (Files{root() + "/x.txt", root() + "/x.txt", root() + "/icons"}));
  Outcome o = install({"x.txt", "x.txt", "icons"});
  ASSERT_TRUE(o.status.ok());
  // The file is written (twice, the same bytes); the folder is skipped.
  EXPECT_EQ(profileFiles(), Files{"chrome/x.txt"});
  EXPECT_EQ(ReadTextFile(dir_ / "profile/chrome/x.txt"), ReadTextFile(root() + "/x.txt"));
}

TEST_F(AssetsTest, NoAssetsGatheredNothing) {
  manifest_.Assets = {};
  auto gathered = AssetsPaths(manifest_, "linux", Variant(), profile());
  ASSERT_TRUE(gathered.ok());
  EXPECT_TRUE(gathered->empty());
  Outcome o = install({});
  ASSERT_TRUE(o.status.ok());
  EXPECT_TRUE(profileFiles().empty());
}

TEST_F(AssetsTest, EmptyVariantInAPatternWarnsAndRendersAsNothing) {
  Outcome o = install({"icons{{variant}}/**"});
  ASSERT_TRUE(o.status.ok());
  EXPECT_NE(o.out.find("\"icons{{variant}}/**\" uses {{variant}} which is empty"),
            std::string::npos);
  EXPECT_EQ(profileFiles(), Files{"chrome/icons/a.svg"});
}

TEST_F(AssetsTest, TemplatesInPatternsAndCopyFrom) {
  Variant chrome;
  chrome.Name = "chrome";
  manifest_.OSNames = {{"linux", "icons"}};
  Outcome o = install({"{{os}}/*.svg", "{{variant}}/userChrome.css"}, "{{variant}}", chrome);
  ASSERT_TRUE(o.status.ok()) << o.status.error().text();
  // icons/a.svg would land beside the chrome folder: skipped.
  EXPECT_EQ(profileFiles(), (Files{"chrome/userChrome.css"}));
  EXPECT_NE(o.err.find("outside of the profile's chrome folder"), std::string::npos) << o.err;
}

TEST_F(AssetsTest, PatternErrorsStopBeforeAnythingIsCopied) {
  struct Case {
    Files assets;
    std::string want;
  } cases[] = {
      {{"x.txt", "icons/*.png"},
       "while gathering assets: glob pattern " + root() + "/icons/*.png matches no files"},
      {{"icons/?.png"}, "while gathering assets: file " + root() + "/icons/?.png not found"},
      {{"{a,b}.txt"}, "while gathering assets: file " + root() + "/{a,b}.txt not found"},
      {{"icons/[a"},
       "while gathering assets: while getting all matches of glob " + root() +
           "/icons/[a: syntax error in pattern"},
  };
  for (const auto& c : cases) {
    Outcome o = install(c.assets);
    ASSERT_FALSE(o.status.ok());
    EXPECT_EQ(o.status.error().text(), c.want);
    EXPECT_TRUE(profileFiles().empty());
  }
}

TEST_F(AssetsTest, FileErrorsStopTheCopying) {
  fs::create_directories(dir_ / "profile/chrome/x.txt");
  Outcome o = install({"icons/a.svg", "x.txt", "user.js"});
  ASSERT_FALSE(o.status.ok());
  std::string dest = dir_ / "profile/chrome/x.txt";
  EXPECT_EQ(o.status.error().text(),
            "while writing to " + dest + ": open " + dest + ": is a directory");
  // What came before stays, what comes after is not written.
  EXPECT_EQ(profileFiles(), Files{"chrome/icons/a.svg"});

  fs::remove_all(profile());
  WriteTextFile(dir_ / "profile/chrome", "a file, not a folder");
  o = install({"icons/a.svg"});
  ASSERT_FALSE(o.status.ok());
  EXPECT_EQ(o.status.error().text().rfind("couldn't create parent directories for " +
                                              (dir_ / "profile/chrome/icons/a.svg") + ": ",
                                          0),
            0u)
      << o.status.error().text();
}

TEST_F(AssetsTest, PermissionsOfNewAndExistingFiles) {
  std::optional<unsigned> mask = testing::FileCreationMask();
  if (!mask) GTEST_SKIP() << "POSIX file modes: Windows files have none";
  WriteTextFile(dir_ / "profile/chrome/x.txt", "old");
  fs::permissions(dir_ / "profile/chrome/x.txt", fs::perms(0644));
  ASSERT_TRUE(install({"x.txt", "icons/a.svg"}).status.ok());
  EXPECT_EQ(ReadTextFile(dir_ / "profile/chrome/x.txt"), "theme/x.txt");
  EXPECT_EQ(fs::status(dir_ / "profile/chrome/x.txt").permissions() & fs::perms::all,
            fs::perms(0644));
  // New ones are data: folders 0755, files 0644, as the file-creation mask
  // allows.
  EXPECT_EQ(fs::status(dir_ / "profile/chrome/icons").permissions() & fs::perms::all,
            fs::perms(0755 & ~*mask));
  EXPECT_EQ(fs::status(dir_ / "profile/chrome/icons/a.svg").permissions() & fs::perms::all,
            fs::perms(0644 & ~*mask));
}

TEST_F(AssetsTest, AssetsPathsKeepsPatternOrderAndDuplicates) {
  manifest_.Assets = {"icons/**", "chrome/icons/*", "icons/a.svg"};
  auto got = AssetsPaths(manifest_, "linux", Variant(), profile());
  ASSERT_TRUE(got.ok());
  Files want = {root() + "/icons/a.svg", root() + "/chrome/icons/a.svg",
                root() + "/chrome/icons/b.svg", root() + "/icons/a.svg"};
  EXPECT_EQ(*got, want);
}

TEST_F(AssetsTest, DestinationPathOfAsset) {
  Variant chrome;
  chrome.Name = "chrome";
  struct Case {
    std::string asset;
    std::string copyFrom;
    Variant variant;
    std::string want;  // the destination, or the error's text
  } cases[] = {
      {root() + "/icons/a.svg", "", {}, profile() + "/chrome/icons/a.svg"},
      {root() + "/chrome/icons/a.svg", "chrome", {}, profile() + "/chrome/icons/a.svg"},
      {root() + "/chrome/icons/a.svg", "chrome/", {}, profile() + "/chrome/icons/a.svg"},
      // Beside the chrome folder is no place for an asset.
      {root() + "/user.js",
       "chrome",
       {},
       "asset \"" + root() + "/user.js\" would be written to \"" + profile() +
           "/user.js\", outside of the profile's chrome folder \"" + profile() + "/chrome\""},
      {root() + "/x.txt",
       "/chrome",
       {},
       "asset \"" + root() + "/x.txt\" would be written to \"" + profile() +
           "/x.txt\", outside of the profile's chrome folder \"" + profile() + "/chrome\""},
      {root() + "/x.txt", "{{variant}}", chrome,
       "asset \"" + root() + "/x.txt\" would be written to \"" + profile() +
           "/x.txt\", outside of the profile's chrome folder \"" + profile() + "/chrome\""},
      {root() + "/x.txt",
       "a/b",
       {},
       "asset \"" + root() + "/x.txt\" would be written to \"" + dir_.path() +
           "/x.txt\", outside of the profile folder \"" + profile() + "\""},
      // The profile folder itself is no place for a file either.
      {root() + "/x.txt",
       "x.txt/sub",
       {},
       "asset \"" + root() + "/x.txt\" would be written to \"" + profile() +
           "\", outside of the profile folder \"" + profile() + "\""},
      {dir_ / "theme_evil/secret.txt",
       "",
       {},
       "asset \"" + (dir_ / "theme_evil/secret.txt") + "\" is outside of the theme's root \"" +
           root() + "\""},
      {root() + "/x.txt",
       "../theme_evil",
       {},
       "copy from \"" + (dir_ / "theme_evil") + "\" is outside of the theme's root \"" + root() +
           "\""},
  };
  for (const auto& c : cases) {
    manifest_.CopyFrom = c.copyFrom;
    auto got = DestinationPathOfAsset(manifest_, c.asset, profile(), "linux", c.variant);
    EXPECT_EQ(got.ok() ? *got : got.error().text(), c.want) << c.asset << " from " << c.copyFrom;
  }
}

}  // namespace
}  // namespace velum
