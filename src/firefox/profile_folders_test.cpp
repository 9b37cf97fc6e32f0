#include "firefox/profile_folders.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/testing.h"

namespace velum {
namespace {

using testing::ScopedEnv;
using testing::TempDir;
using testing::WriteTextFile;

TEST(DefaultProfilesDir, FollowsTheOperatingSystem) {
  TempDir home;
  ScopedEnv h("HOME", home.path());
  ScopedEnv x("XDG_CONFIG_HOME", "");
  EXPECT_EQ(*DefaultProfilesDir("windows"),
            home.path() + "/AppData/Roaming/Mozilla/Firefox/Profiles");
  Result<std::string> mac = DefaultProfilesDir("macos");
  ASSERT_TRUE(mac.ok());
  EXPECT_TRUE(mac->starts_with("/Users/")) << *mac;
  EXPECT_TRUE(mac->ends_with("/Library/Application Support/Firefox/Profiles")) << *mac;
  Result<std::string> other = DefaultProfilesDir("beos");
  ASSERT_FALSE(other.ok());
  EXPECT_EQ(other.error().text(), "unknown operating system beos");
}

TEST(DefaultProfilesDir, LinuxTakesTheFirstExistingInstallationKind) {
  TempDir home;
  ScopedEnv h("HOME", home.path());
  ScopedEnv x("XDG_CONFIG_HOME", "");
  const std::string classic = home / ".mozilla/firefox";
  const std::string xdg = home / ".config/mozilla/firefox";
  const std::string snap = home / "snap/firefox/common/.mozilla/firefox";
  const std::string flatpak = home / ".var/app/org.mozilla.firefox/.mozilla/firefox";

  EXPECT_EQ(*DefaultProfilesDir("linux"), classic);  // none exists
  for (const std::string& dir : {flatpak, snap, xdg, classic}) {
    WriteTextFile(dir + "/profiles.ini", "");
    EXPECT_EQ(*DefaultProfilesDir("linux"), dir);
  }

  TempDir config;
  ScopedEnv x2("XDG_CONFIG_HOME", config.path());
  std::filesystem::remove_all(classic);
  EXPECT_EQ(*DefaultProfilesDir("linux"), snap);  // ~/.config no longer counts
  WriteTextFile(config / "mozilla/firefox/profiles.ini", "");
  EXPECT_EQ(*DefaultProfilesDir("linux"), config / "mozilla/firefox");
}

TEST(DefaultProfilesDir, NoHomeFolderIsAnError) {
  ScopedEnv h("HOME", "");
  Result<std::string> dir = DefaultProfilesDir("linux");
  ASSERT_FALSE(dir.ok());
  EXPECT_EQ(dir.error().text(), "$HOME is not defined");

  Result<std::vector<std::string>> paths = ProfilePaths("linux", std::nullopt);
  ASSERT_FALSE(paths.ok());
  EXPECT_EQ(paths.error().text(),
            "couldn't get the profiles folder: $HOME is not defined. Try to use --profiles-dir");
}

TEST(ProfilePaths, ListsProfileFoldersInByteOrder) {
  TempDir dir;
  struct Entry {
    std::string name;
    bool listed;
  } entries[] = {
      {"zzzzzzzz.b", true},
      {"aaaaaaaa.a", true},
      {"Aaaaaaaa1.x", true},  // through its part aaaaaaa1.x
      {"abcd1234.default-release", true},
      {"old-abcd1234.default", true},
      {"x-abcd1234.d", true},
      {"abcd1234.under_score", true},
      {"ABCD1234.default", false},
      {"abcd123.default", false},
      {"abcd1234.", false},
      {"abcd1234.-x", false},
      {"Crash Reports", false},
      {"Pending Pings", false},
  };
  for (const Entry& e : entries) std::filesystem::create_directory(dir / e.name);
  WriteTextFile(dir / "profiles.ini", "");
  WriteTextFile(dir / "installs.ini", "");
  WriteTextFile(dir / "abcd1234.file", "");  // a plain file
  TempDir elsewhere;
  ASSERT_EQ(symlink(elsewhere.path().c_str(), (dir / "linkedaa.profile").c_str()), 0);
  ASSERT_EQ(symlink((dir / "gone").c_str(), (dir / "danglexx.profile").c_str()), 0);

  Result<std::vector<std::string>> paths = ProfilePaths("linux", dir.path());
  ASSERT_TRUE(paths.ok()) << paths.error().text();
  std::vector<std::string> want = {
      dir / "Aaaaaaaa1.x",          dir / "aaaaaaaa.a",       dir / "abcd1234.default-release",
      dir / "abcd1234.under_score", dir / "linkedaa.profile", dir / "old-abcd1234.default",
      dir / "x-abcd1234.d",         dir / "zzzzzzzz.b",
  };
  EXPECT_EQ(*paths, want);
}

TEST(ProfilePaths, EmptyFolderGivesAnEmptyList) {
  TempDir dir;
  WriteTextFile(dir / "profiles.ini", "");
  std::filesystem::create_directory(dir / "Crash Reports");
  Result<std::vector<std::string>> paths = ProfilePaths("linux", dir.path());
  ASSERT_TRUE(paths.ok());
  EXPECT_TRUE(paths->empty());
}

TEST(ProfilePaths, MissingFolderIsAnError) {
  TempDir dir;
  Result<std::vector<std::string>> paths = ProfilePaths("linux", dir / "nope");
  ASSERT_FALSE(paths.ok());
  EXPECT_EQ(paths.error().text(), "couldn't read " + (dir / "nope") + ": open " + (dir / "nope") +
                                      ": no such file or directory");
}

TEST(ProfilePaths, AnEmptyFolderOptionMeansTheDefaultFolder) {
  TempDir home;
  ScopedEnv h("HOME", home.path());
  ScopedEnv x("XDG_CONFIG_HOME", "");
  std::filesystem::create_directories(home / ".mozilla/firefox/abcd1234.default");
  for (const std::optional<std::string>& option : {std::optional<std::string>(), {""}}) {
    Result<std::vector<std::string>> paths = ProfilePaths("linux", option);
    ASSERT_TRUE(paths.ok()) << paths.error().text();
    EXPECT_EQ(*paths, std::vector<std::string>{home / ".mozilla/firefox/abcd1234.default"});
  }
}

TEST(ProfilePaths, RelativeFolderStaysRelative) {
  TempDir dir;
  std::filesystem::create_directories(dir / "profiles/abcd1234.default");
  std::string cwd = std::filesystem::current_path();
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  Result<std::vector<std::string>> paths = ProfilePaths("linux", "profiles");
  ASSERT_EQ(chdir(cwd.c_str()), 0);
  ASSERT_TRUE(paths.ok());
  EXPECT_EQ(*paths, std::vector<std::string>{"profiles/abcd1234.default"});
}

}  // namespace
}  // namespace velum
