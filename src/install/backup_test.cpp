#include "install/backup.h"

#include <gtest/gtest.h>

#include "support/testing.h"

namespace velum {
namespace {

using testing::PathExists;
using testing::ReadTextFile;
using testing::TempDir;
using testing::WriteTextFile;

TEST(RenameIfExistsTest, MovesTheFileAndReplacesTheOldBackup) {
  TempDir dir;
  WriteTextFile(dir / "user.js", "new");
  WriteTextFile(dir / "user.js.bak", "old");
  ASSERT_TRUE(RenameIfExists(dir / "user.js", dir / "user.js.bak").ok());
  EXPECT_FALSE(PathExists(dir / "user.js"));
  EXPECT_EQ(ReadTextFile(dir / "user.js.bak"), "new");
}

TEST(RenameIfExistsTest, AMissingPathLeavesTheBackupAlone) {
  TempDir dir;
  WriteTextFile(dir / "user.js.bak", "old");
  ASSERT_TRUE(RenameIfExists(dir / "user.js", dir / "user.js.bak").ok());
  EXPECT_EQ(ReadTextFile(dir / "user.js.bak"), "old");
}

TEST(RenameIfExistsTest, ABackupFolderIsRemovedWithItsContents) {
  TempDir dir;
  WriteTextFile(dir / "chrome/userChrome.css", "new");
  WriteTextFile(dir / "chrome.bak/deep/er/file", "old");
  ASSERT_TRUE(RenameIfExists(dir / "chrome", dir / "chrome.bak").ok());
  EXPECT_FALSE(PathExists(dir / "chrome"));
  EXPECT_EQ(ReadTextFile(dir / "chrome.bak/userChrome.css"), "new");
  EXPECT_FALSE(PathExists(dir / "chrome.bak/deep"));
}

TEST(RenameIfExistsTest, ARenameFailureIsReturned) {
  TempDir dir;
  WriteTextFile(dir / "user.js", "x");
  Status st = RenameIfExists(dir / "user.js", dir / "missing/user.js.bak");
  ASSERT_FALSE(st.ok());
  EXPECT_EQ(st.error().text(), "rename " + (dir / "user.js") + " " + (dir / "missing/user.js.bak") +
                                   ": no such file or directory");
  EXPECT_TRUE(PathExists(dir / "user.js"));
}

}  // namespace
}  // namespace velum
