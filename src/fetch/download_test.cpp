#include "fetch/download.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "fetch/origin.h"
#include "platform/env.h"
#include "platform/fs.h"
#include "state/dirs.h"
#include "support/testing.h"

namespace velum {
namespace {

using namespace velum::testing;
using ::testing::HasSubstr;
using ::testing::StartsWith;

TEST(Download, CatalogErrors) {
  if (OSName() == "windows") {
    GTEST_SKIP() << "Windows words a missing folder \"path not found\", not \"no such file or "
                    "directory\"";
  }
  TempDir home;
  ScopedEnv homeEnv("HOME", home.path());
  ScopedEnv roaming("APPDATA", home / "AppData/Roaming");  // velum's folders on Windows
  ScopedEnv local("LOCALAPPDATA", home / "AppData/Local");
  auto missing = Download("nord", "bare");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().text(),
            "while : open " + ConfigDir({"themes"}) + ": no such file or directory");

  WriteTextFile(ConfigDir({"themes", "nord.yaml"}), "download: git://127.0.0.1:1/o/nord\n");
  auto typo = Download("nrod", "bare");
  ASSERT_FALSE(typo.ok());
  EXPECT_THAT(typo.error().text(), StartsWith("theme \"nrod\" not found"));
}

TEST(Download, HandedInManifestFoundInTheCache) {
  TempDir home;
  ScopedEnv homeEnv("HOME", home.path());
  ScopedEnv roaming("APPDATA", home / "AppData/Roaming");  // velum's folders on Windows
  ScopedEnv local("LOCALAPPDATA", home / "AppData/Local");
  Manifest m = DefaultManifest();
  m.ExplicitName = "cached";
  m.CurrentVariantName = "dark";
  m.DownloadedTo = CacheDir({"cached", "dark"});
  ASSERT_TRUE(MakeDirs(m.DownloadedTo, 0700).ok());
  ASSERT_TRUE(RecordOrigin(m.DownloadedTo, "git://127.0.0.1:1/o/cached").ok());
  ScopedEnv debug("DEBUG", "1");
  CaptureOutput capture;
  auto r = Download("git://127.0.0.1:1/o/cached", "git", m);
  ASSERT_TRUE(r.ok()) << r.error().text();
  EXPECT_EQ(r->DownloadedTo, m.DownloadedTo);
  std::string out = capture.Stdout();
  EXPECT_THAT(out, HasSubstr("typ is git"));
  EXPECT_THAT(out, HasSubstr("manifest is provided"));
  EXPECT_THAT(out, HasSubstr("checking if theme is in cache @ " + m.DownloadedTo));
  EXPECT_THAT(out, HasSubstr("skipped downloading of git://127.0.0.1:1/o/cached [cached#dark]"));
  // Nothing was prepared for a download.
  EXPECT_FALSE(PathExists(CacheDir({".download"})));
}

TEST(Download, CachedThemeFromAnotherAddressIsNotReused) {
  TempDir home;
  ScopedEnv homeEnv("HOME", home.path());
  ScopedEnv roaming("APPDATA", home / "AppData/Roaming");  // velum's folders on Windows
  ScopedEnv local("LOCALAPPDATA", home / "AppData/Local");
  Manifest m = DefaultManifest();
  m.ExplicitName = "nord";
  m.CurrentVariantName = "_";
  m.DownloadedTo = CacheDir({"nord", "_"});
  ASSERT_TRUE(MakeDirs(m.DownloadedTo, 0700).ok());
  for (const char* origin : {"", "git://127.0.0.1:1/evil/nord"}) {
    SCOPED_TRACE(origin);
    if (*origin) {
      ASSERT_TRUE(RecordOrigin(m.DownloadedTo, origin).ok());
    }
    CaptureOutput capture;
    // Not reused: it is fetched again (and here the fetch fails).
    auto r = Download("git://127.0.0.1:1/o/nord", "git", m);
    ASSERT_FALSE(r.ok());
    EXPECT_THAT(r.error().text(),
                HasSubstr("couldn't use the repository git://127.0.0.1:1/o/nord"));
    EXPECT_TRUE(IsDirectory(m.DownloadedTo));
  }
}

TEST(DownloadDeathTest, UnknownKind) {
  TempDir home;
  ScopedEnv homeEnv("HOME", home.path());
  ScopedEnv roaming("APPDATA", home / "AppData/Roaming");  // velum's folders on Windows
  ScopedEnv local("LOCALAPPDATA", home / "AppData/Local");
  EXPECT_DEATH((void)Download("x", "ftp"), "unexpected URL type");
}

}  // namespace
}  // namespace velum
