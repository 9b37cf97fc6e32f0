#include "install/installed_files.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <thread>

#include "platform/fs.h"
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

// When a file is read again and when its recorded fingerprint is trusted.
// A file whose size and times (of content and of status) are those
// recorded, settled at the recording, is not read; any difference in size or
// time means a read. The last row shows what the shortcut cannot see: a file
// whose content differs while its size and both times are unchanged keeps
// the recorded fingerprint.
TEST(InstalledFiles, SizeAndTimesDecideWhatIsReadAgain) {
  namespace fs = std::filesystem;
  struct Case {
    const char* name;
    std::function<void(const std::string& file)> change;
    int64_t settleBy;              // added to the recording's time: 10 s settles the stamps
    bool read;                     // the file is read again
    bool seenChanged;              // its fingerprint differs from the recorded one
    bool forgedRecord;             // the record holds another fingerprint under the same stamp
    bool needsChangeTime = false;  // seen only through the time of status change
  };
  const int64_t kLater = 10'000'000'000;
  const Case cases[] = {
      {"unchanged", [](const std::string&) {}, kLater, false, false, false},
      {"unchanged, stamps taken too soon after writing", [](const std::string&) {}, 0, true, false,
       false},
      {"size changed", [](const std::string& f) { WriteTextFile(f, "aaaaa"); }, kLater, true, true,
       false},
      {"time changed, same content",
       [](const std::string& f) {
         fs::last_write_time(f, fs::last_write_time(f) + std::chrono::seconds(5));
       },
       kLater, true, false, false},
      // The time of content put back by hand still leaves a new time of
      // status change.
      {"same size, time of content put back",
       [](const std::string& f) {
         auto was = fs::last_write_time(f);
         WriteTextFile(f, "bbbb");
         fs::last_write_time(f, was);
       },
       kLater, true, true, false, true},
      {"content differs under the very same stamp (not seen)", [](const std::string&) {}, kLater,
       false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir profile;
    std::string file = profile / "chrome/userChrome.css";
    WriteTextFile(file, "aaaa");
    FileScan recorded = ScanInstalledFiles(profile.path());
    ASSERT_EQ(recorded.read, 1u);
    ASSERT_EQ(recorded.stamps.size(), 1u);
    if (c.forgedRecord) recorded.files["chrome/userChrome.css"] = "0123456789abcdef";
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    c.change(file);
    FileScan now =
        ScanInstalledFiles(profile.path(), {.files = &recorded.files,
                                            .stamps = &recorded.stamps,
                                            .stampedAt = recorded.stampedAt + c.settleBy});
    // Without a time of status change (Windows), whether this edit is seen
    // depends on how finely the time of content is kept: nothing to check.
    if (c.needsChangeTime && StampOfFile(file)->changed == 0) {
      std::printf("skipped: %s (no time of status change here)\n", c.name);
      continue;
    }
    EXPECT_EQ(now.read, c.read ? 1u : 0u);
    EXPECT_EQ(!ChangedFiles(recorded.files, now.files).empty(), c.seenChanged);
    EXPECT_EQ(now.files == FingerprintInstalledFiles(profile.path()), !c.forgedRecord);
  }
}

TEST(InstalledFiles, AScanOfItsOwnKeepsFingerprintsOfFreshFilesWithTheirStamps) {
  TempDir staged;
  WriteTextFile(staged / "chrome/userChrome.css", "/* theme */");
  WriteTextFile(staged / "chrome/icons/a.svg", "<svg/>");
  WriteTextFile(staged / "user.js", "user_pref(\"a\", 1);");
  FileScan first = ScanInstalledFiles(staged.path());
  ASSERT_EQ(first.read, 3u);
  // A file that is written again gets another stamp (here another size)
  // and is read; the others are not, though their stamps are not settled.
  WriteTextFile(staged / "chrome/icons/a.svg", "<svg></svg>");
  KnownFiles own{.files = &first.files,
                 .stamps = &first.stamps,
                 .stampedAt = first.stampedAt,
                 .ownScan = true};
  FileScan again = ScanInstalledFiles(staged.path(), own);
  EXPECT_EQ(again.read, 1u);
  EXPECT_EQ(again.files, FingerprintInstalledFiles(staged.path()));
  // Without it, unsettled stamps are never trusted.
  own.ownScan = false;
  EXPECT_EQ(ScanInstalledFiles(staged.path(), own).read, 3u);
}

TEST(InstalledFiles, StampsAreSettledTwoSecondsAfterTheirTimes) {
  EXPECT_TRUE(SettledStamp("4 1000 0", 1000 + kSettledNanos));
  EXPECT_FALSE(SettledStamp("4 1000 0", 1000 + kSettledNanos - 1));
  EXPECT_FALSE(SettledStamp("4 1000 5000000000", 1000 + kSettledNanos));
  EXPECT_FALSE(SettledStamp("", 1000 + kSettledNanos));
  EXPECT_FALSE(SettledStamp("4 x 0", 1000 + kSettledNanos));
  EXPECT_FALSE(SettledStamp("4 1000 0", 0));
}

}  // namespace
}  // namespace velum
