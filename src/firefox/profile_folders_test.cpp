#include "firefox/profile_folders.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "base/paths.h"
#include "base/text.h"
#include "support/testing.h"

namespace velum {
namespace {

using testing::CaptureOutput;
using testing::ScopedEnv;
using testing::TempDir;
using testing::WriteTextFile;

TEST(DefaultProfilesDir, FollowsTheOperatingSystem) {
  TempDir home;
  ScopedEnv h("HOME", home.path());
  ScopedEnv x("XDG_CONFIG_HOME", "");
  {
    ScopedEnv roaming("APPDATA", "");
    EXPECT_EQ(*DefaultProfilesDir("windows"),
              home.path() + "/AppData/Roaming/Mozilla/Firefox/Profiles");
  }
  {
    ScopedEnv roaming("APPDATA", "/roaming");
    EXPECT_EQ(*DefaultProfilesDir("windows"), JoinPaths("/roaming", "Mozilla/Firefox/Profiles"));
  }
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
  if (!testing::CanMakeSymlinks()) GTEST_SKIP() << "needs symbolic links, which wine cannot make";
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
  std::filesystem::create_directory_symlink(elsewhere.path(), dir / "linkedaa.profile");
  std::filesystem::create_directory_symlink(dir / "gone", dir / "danglexx.profile");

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
  std::string cwd = std::filesystem::current_path().string();
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  Result<std::vector<std::string>> paths = ProfilePaths("linux", "profiles");
  ASSERT_EQ(chdir(cwd.c_str()), 0);
  ASSERT_TRUE(paths.ok());
  EXPECT_EQ(*paths, std::vector<std::string>{"profiles/abcd1234.default"});
}

// "FIREFOX NAME|PATH|default" per profile, in the listing's order.
std::vector<std::string> summary(const std::vector<FirefoxProfile>& profiles) {
  std::vector<std::string> out;
  for (const FirefoxProfile& p : profiles) {
    out.push_back(p.FirefoxName + "|" + p.Path + (p.IsDefault ? "|default" : ""));
  }
  return out;
}

// A home folder whose Firefox made three profiles, one of them in a folder
// of the user's choice, and which holds a profile folder profiles.ini does
// not list and a listed folder that is gone.
class FirefoxListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(root + "/aaaaaaaa.default-release");
    std::filesystem::create_directories(root + "/bbbbbbbb.default");
    std::filesystem::create_directories(root + "/unlisted.old-profile");
    std::filesystem::create_directories(custom);
    WriteTextFile(root + "/profiles.ini", kIni);
  }
  static constexpr const char* kIni =
      "[Profile0]\nName=default\nIsRelative=1\nPath=bbbbbbbb.default\nDefault=1\n\n"
      "[Profile1]\nName=default-release\nIsRelative=1\nPath=aaaaaaaa.default-release\n\n"
      "[Profile2]\nName=Work\nIsRelative=0\nPath=CUSTOM\n\n"
      "[Profile3]\nName=Gone\nIsRelative=1\nPath=cccccccc.gone\n\n"
      "[General]\nStartWithLastProfile=1\nVersion=2\n";

  TempDir home;
  ScopedEnv h{"HOME", home.path()};
  ScopedEnv x{"XDG_CONFIG_HOME", ""};
  std::string root = home / ".mozilla/firefox";
  std::string custom = home / "Documents/work";
};

TEST_F(FirefoxListTest, ProfilesIniListsRelativeAbsoluteAndDefaultProfiles) {
  WriteTextFile(root + "/profiles.ini", ReplaceAll(kIni, "CUSTOM", custom));
  auto listed = ListProfiles("linux", std::nullopt);
  ASSERT_TRUE(listed.ok()) << listed.error().text();
  EXPECT_EQ(summary(*listed), (std::vector<std::string>{
                                  "default|" + root + "/bbbbbbbb.default|default",
                                  "default-release|" + root + "/aaaaaaaa.default-release",
                                  "Work|" + custom,
                              }));
  EXPECT_EQ((*listed)[2].FullName(), "work");
  EXPECT_EQ(*ProfilePaths("linux", std::nullopt),
            (std::vector<std::string>{root + "/bbbbbbbb.default",
                                      root + "/aaaaaaaa.default-release", custom}));

  // installs.ini names the profile the installed Firefox starts with.
  WriteTextFile(root + "/installs.ini",
                "[4F96D1932A9F858E]\nDefault=aaaaaaaa.default-release\nLocked=1\n");
  listed = ListProfiles("linux", std::nullopt);
  ASSERT_TRUE(listed.ok());
  EXPECT_EQ(summary(*listed), (std::vector<std::string>{
                                  "default-release|" + root + "/aaaaaaaa.default-release|default",
                                  "default|" + root + "/bbbbbbbb.default",
                                  "Work|" + custom,
                              }));

  // A profile's Firefox name finds its folder, unless a folder has that name.
  EXPECT_EQ(ProfileNamedInFirefox("linux", "Work"), custom);
  EXPECT_EQ(ProfileNamedInFirefox("linux", "default-release"), root + "/aaaaaaaa.default-release");
  EXPECT_EQ(ProfileNamedInFirefox("linux", "nobody"), std::nullopt);
  std::filesystem::create_directories(root + "/Work");
  EXPECT_EQ(ProfileNamedInFirefox("linux", "Work"), std::nullopt);
}

TEST_F(FirefoxListTest, WithoutAUsableProfilesIniTheFolderIsScanned) {
  const std::vector<std::string> scanned = {"|" + root + "/aaaaaaaa.default-release",
                                            "|" + root + "/bbbbbbbb.default",
                                            "|" + root + "/unlisted.old-profile"};
  // --profiles-dir: the folder scan, profiles.ini or not.
  auto listed = ListProfiles("linux", root);
  ASSERT_TRUE(listed.ok());
  EXPECT_EQ(summary(*listed), scanned);

  struct Case {
    std::string name, ini, warning;
  } cases[] = {
      {"malformed", "[Profile0]\nName=x\nthis is not ini\n",
       "Couldn't read the list of Firefox profiles " + root +
           "/profiles.ini (profiles.ini, line 3: neither a [section] nor KEY=VALUE); looking for "
           "profile folders in " +
           root + " instead."},
      {"no profile listed", "[General]\nVersion=2\n", ""},
      {"only missing folders", "[Profile0]\nName=x\nPath=gone.gone\n", ""},
  };
  for (const Case& c : cases) {
    WriteTextFile(root + "/profiles.ini", c.ini);
    CaptureOutput output;
    listed = ListProfiles("linux", std::nullopt);
    std::string said = output.Stdout() + output.Stderr();
    ASSERT_TRUE(listed.ok()) << c.name;
    EXPECT_EQ(summary(*listed), scanned) << c.name;
    if (c.warning.empty()) {
      EXPECT_EQ(said, "") << c.name;
    } else {
      EXPECT_NE(said.find(c.warning), std::string::npos) << c.name << ": " << said;
    }
  }
}

TEST_F(FirefoxListTest, TheFirstPlaceWithAProfilesIniIsFirefoxsOwn) {
  std::filesystem::remove(root + "/profiles.ini");
  std::string snap = home / "snap/firefox/common/.mozilla/firefox";
  std::filesystem::create_directories(snap + "/snapsnap.default");
  WriteTextFile(snap + "/profiles.ini", "[Profile0]\nName=in snap\nPath=snapsnap.default\n");
  auto listed = ListProfiles("linux", std::nullopt);
  ASSERT_TRUE(listed.ok());
  EXPECT_EQ(summary(*listed), std::vector<std::string>{"in snap|" + snap + "/snapsnap.default"});
}

}  // namespace
}  // namespace velum
