#include "firefox/startup_cache.h"

#include <gtest/gtest.h>

#include "support/testing.h"

namespace velum {
namespace {

using testing::PathExists;
using testing::ScopedEnv;
using testing::TempDir;
using testing::WriteTextFile;

TEST(StartupCacheFolder, MirrorsThePathInsideFirefoxsFolder) {
  TempDir home;
  ScopedEnv h("HOME", home.path());
  ScopedEnv x("XDG_CONFIG_HOME", "");
  ScopedEnv c("XDG_CACHE_HOME", "");
  ScopedEnv a("APPDATA", "");
  ScopedEnv l("LOCALAPPDATA", "");
  struct Case {
    std::string os, profile, want;
  } cases[] = {
      {"linux", home / ".mozilla/firefox/abcd1234.default",
       home / ".cache/mozilla/firefox/abcd1234.default/startupCache"},
      {"linux", home / ".config/mozilla/firefox/x.y",
       home / ".cache/mozilla/firefox/x.y/startupCache"},
      {"linux", home / "snap/firefox/common/.mozilla/firefox/s.s",
       home / "snap/firefox/common/.cache/mozilla/firefox/s.s/startupCache"},
      {"linux", home / ".var/app/org.mozilla.firefox/.mozilla/firefox/f.f",
       home / ".var/app/org.mozilla.firefox/cache/mozilla/firefox/f.f/startupCache"},
      {"linux", home / "Documents/work", home / "Documents/work/startupCache"},  // custom folder
      {"windows", home / "AppData/Roaming/Mozilla/Firefox/Profiles/w.w",
       home / "AppData/Local/Mozilla/Firefox/Profiles/w.w/startupCache"},
  };
  for (const Case& c : cases) {
    auto folder = StartupCacheFolder(c.os, c.profile);
    ASSERT_TRUE(folder.ok()) << c.profile;
    EXPECT_EQ(*folder, c.want) << c.profile;
  }
  ScopedEnv c2("XDG_CACHE_HOME", home / "cache");
  EXPECT_EQ(*StartupCacheFolder("linux", home / ".mozilla/firefox/abcd1234.default"),
            home / "cache/mozilla/firefox/abcd1234.default/startupCache");
}

TEST(ClearStartupCache, RemovesTheFolderAndNothingElse) {
  TempDir home;
  ScopedEnv h("HOME", home.path());
  ScopedEnv c("XDG_CACHE_HOME", "");
  std::string local = home / ".cache/mozilla/firefox/abcd1234.default";
  WriteTextFile(local + "/startupCache/startupCache.8.little", "cache");
  WriteTextFile(local + "/cache2/index", "other");
  ASSERT_TRUE(ClearStartupCache("linux", home / ".mozilla/firefox/abcd1234.default").ok());
  EXPECT_FALSE(PathExists(local + "/startupCache"));
  EXPECT_TRUE(PathExists(local + "/cache2/index"));
  EXPECT_TRUE(ClearStartupCache("linux", home / ".mozilla/firefox/abcd1234.default").ok());
}

}  // namespace
}  // namespace velum
