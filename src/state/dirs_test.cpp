#include "state/dirs.h"

#include <gtest/gtest.h>

#include "base/paths.h"
#include "support/testing.h"

namespace velum {
namespace {

using testing::ScopedEnv;

TEST(DataDirs, Locations) {
  ScopedEnv home("HOME", "/home/u");
  EXPECT_EQ(ConfigDir({"themes"}), "/home/u/.config/velum/themes");
  EXPECT_EQ(CacheDir({"ab", "_"}), "/home/u/.cache/velum/ab/_");
  EXPECT_EQ(CacheDir(), GetCacheDir());
  EXPECT_EQ(CacheDir({"a", ""}), CacheDir({"a"}));
  EXPECT_EQ(CacheDir({"../x"}), "/home/u/.cache/x");
  EXPECT_EQ(CacheDir({"/abs"}), "/home/u/.cache/velum/abs");
}

TEST(DataDirs, FollowTheOperatingSystem) {
  // The home folder is HOME, or USERPROFILE on Windows.
  ScopedEnv home("HOME", "/home/u");
  ScopedEnv profile("USERPROFILE", "/home/u");
  struct Case {
    const char* os;
    const char* appData;
    const char* localAppData;
    std::string config;
    std::string cache;
  };
  const Case cases[] = {
      {"linux", "/r", "/l", JoinPaths("/home/u", ".config/velum"),
       JoinPaths("/home/u", ".cache/velum")},
      {"macos", "", "", JoinPaths("/home/u", ".config/velum"),
       JoinPaths("/home/u", ".cache/velum")},
      {"windows", "/r", "/l", JoinPaths("/r", "velum"), JoinPaths("/l", "velum/cache")},
      {"windows", "", "", JoinPaths("/home/u", "AppData/Roaming/velum"),
       JoinPaths("/home/u", "AppData/Local/velum/cache")},
  };
  for (const Case& c : cases) {
    ScopedEnv roaming("APPDATA", c.appData);
    ScopedEnv local("LOCALAPPDATA", c.localAppData);
    EXPECT_EQ(ConfigDirOn(c.os), c.config) << c.os << " " << c.appData;
    EXPECT_EQ(CacheDirOn(c.os), c.cache) << c.os << " " << c.localAppData;
  }
}

TEST(DataDirs, NoHomeMeansWorkingFolder) {
  ScopedEnv home("HOME", "");
  EXPECT_EQ(GetConfigDir(), ".config/velum");
  EXPECT_EQ(GetCacheDir(), ".cache/velum");
}

TEST(DataDirs, MadeOnlyUnderAnAbsoluteHome) {
  for (const char* bad : {"", "relative/home"}) {
    ScopedEnv home("HOME", bad);
    Status made = MakeDataDirs();
    ASSERT_FALSE(made.ok()) << bad;
    EXPECT_TRUE(made.error().text().starts_with("no home folder")) << made.error().text();
  }
  testing::TempDir dir;
  ScopedEnv home("HOME", dir.path());
  ASSERT_TRUE(MakeDataDirs().ok());
  EXPECT_TRUE(testing::PathExists(dir / ".config/velum"));
  EXPECT_TRUE(testing::PathExists(dir / ".cache/velum"));
}

}  // namespace
}  // namespace velum
