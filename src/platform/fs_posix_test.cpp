#include "platform/fs.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <filesystem>
#include <string>
#include <vector>

#include "base/paths.h"
#include "support/testing.h"

namespace velum {
namespace {

using namespace velum::testing;

TEST(FileSystem, WriteKeepsPermissionsOfExistingFiles) {
  TempDir dir;
  std::string f = dir / "f";
  ASSERT_TRUE(WriteFile(f, "long content", 0600).ok());
  ASSERT_EQ(chmod(f.c_str(), 0640), 0);
  ASSERT_TRUE(WriteFile(f, "short", 0700).ok());
  EXPECT_EQ(ReadTextFile(f), "short");
  struct stat st {};
  stat(f.c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST(FileSystem, ErrorsNameThePathAndKeepTheCause) {
  TempDir dir;
  auto r = ReadFile(dir / "missing");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().text(), "open " + (dir / "missing") + ": no such file or directory");
  EXPECT_TRUE(IsNotFound(r.error()));
}

// What is not a regular file is refused at once: opening a FIFO with no
// writer, or a device, must not wait.
TEST(FileSystem, ReadingRefusesWhatIsNotARegularFile) {
  TempDir dir;
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  ASSERT_TRUE(MakeDirs(dir / "folder", 0700).ok());
  WriteTextFile(dir / "file", "text");
  for (const std::string& path :
       {dir / "fifo", std::string("/dev/zero"), std::string("/dev/tty")}) {
    for (bool bounded : {false, true}) {
      auto r = bounded ? ReadRegularFile(path, 100) : ReadFile(path);
      ASSERT_FALSE(r.ok()) << path;
      // Without a controlling terminal /dev/tty can't even be opened.
      if (path == "/dev/tty" && r.error().text().starts_with("open ")) continue;
      EXPECT_EQ(r.error().text(), path + " is not a regular file");
    }
  }
  EXPECT_EQ(ReadFile(dir / "folder").error().text(),
            "read " + (dir / "folder") + ": is a directory");
  EXPECT_EQ(*ReadFile(dir / "file"), "text");
  EXPECT_EQ(ReadRegularFile(dir / "file", 3).error().text(),
            (dir / "file") + " is larger than 3 bytes");
}

TEST(FileSystem, KindsAndListing) {
  TempDir dir;
  WriteTextFile(dir / "b", "");
  WriteTextFile(dir / "A/x", "");
  ASSERT_EQ(symlink("A", (dir / "link").c_str()), 0);
  ASSERT_EQ(symlink("nowhere", (dir / "dangling").c_str()), 0);
  EXPECT_EQ(*StatPath(dir / "b"), FileKind::File);
  EXPECT_EQ(*StatPath(dir / "link"), FileKind::Directory);
  EXPECT_EQ(*LstatPath(dir / "link"), FileKind::Other);
  EXPECT_EQ(*StatPath(dir / "dangling"), FileKind::Missing);
  EXPECT_EQ(*StatPath(dir / "b/below"), FileKind::Missing);
  EXPECT_EQ(*ListDir(dir.path()), (std::vector<std::string>{"A", "b", "dangling", "link"}));
}

TEST(FileSystem, RenameNoReplaceRefusesExistingFolders) {
  TempDir dir;
  WriteTextFile(dir / "from/f", "new");
  ASSERT_TRUE(MakeDirs(dir / "to", 0700).ok());  // empty: plain rename would replace it
  EXPECT_FALSE(RenameNoReplace(dir / "from", dir / "to").ok());
  EXPECT_TRUE(PathExists(dir / "from/f"));
  EXPECT_TRUE(RenameNoReplace(dir / "from", dir / "fresh").ok());
  EXPECT_EQ(ReadTextFile(dir / "fresh/f"), "new");
}

TEST(FileSystem, RemoveAllAndTempDirs) {
  TempDir dir;
  WriteTextFile(dir / "t/ro/file", "x");
  chmod((dir / "t/ro/file").c_str(), 0444);
  chmod((dir / "t/ro").c_str(), 0555);
  EXPECT_TRUE(RemoveAll(dir / "t").ok());
  EXPECT_FALSE(PathExists(dir / "t"));
  EXPECT_TRUE(RemoveAll(dir / "t").ok());

  auto a = MakeTempDir(dir.path());
  auto b = MakeTempDir(dir.path());
  ASSERT_TRUE(a.ok() && b.ok());
  EXPECT_NE(*a, *b);
  EXPECT_EQ(BaseName(*a).find_first_not_of("0123456789"), std::string::npos);
}

TEST(FileSystem, AtomicWriteLeavesNoTemporaryFile) {
  TempDir dir;
  ASSERT_TRUE(AtomicWriteFile(dir / "f", "one", 0644).ok());
  ASSERT_TRUE(AtomicWriteFile(dir / "f", "two", 0644).ok());
  EXPECT_EQ(ReadTextFile(dir / "f"), "two");
  EXPECT_EQ(ListDir(dir.path())->size(), 1u);
}

// Every file of a batch ends old or new, and no temporary file stays,
// whether the batch succeeds, fails before its renames or fails at one.
TEST(FileSystem, AtomicWriteFilesReplacesAllOrStopsCleanly) {
  struct Case {
    const char* name;
    bool blockSecond;    // the second target is a folder that holds a file: its rename fails
    bool missingFolder;  // the third file's folder does not exist: its temporary file can't be made
    const char* first;
    const char* second;
    const char* third;
    size_t replaced;  // how many files are new
  };
  const Case cases[] = {
      {"all written", false, false, "new 1", "new 2", "new 3", 3},
      {"fails before any rename", false, true, "old 1", "old 2", nullptr, 0},
      {"fails at the second rename", true, false, "new 1", nullptr, "old 3", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::filesystem::create_directories(dir / "a");
    std::filesystem::create_directories(dir / "b");
    WriteTextFile(dir / "a/one", "old 1");
    if (c.blockSecond) {
      WriteTextFile(dir / "b/two/inside", "x");
    } else {
      WriteTextFile(dir / "b/two", "old 2");
    }
    std::string third = c.missingFolder ? dir / "gone/three" : dir / "a/three";
    if (!c.missingFolder) WriteTextFile(third, "old 3");
    size_t replaced = 99;
    Status s = AtomicWriteFiles(
        {{dir / "a/one", "new 1", 0600}, {dir / "b/two", "new 2", 0644}, {third, "new 3", 0644}},
        &replaced);
    EXPECT_EQ(replaced, c.replaced);
    EXPECT_EQ(s.ok(), std::string(c.name) == "all written") << (s.ok() ? "" : s.error().text());
    EXPECT_EQ(ReadTextFile(dir / "a/one"), c.first);
    if (c.second) {
      EXPECT_EQ(ReadTextFile(dir / "b/two"), c.second);
    }
    if (c.third) {
      EXPECT_EQ(ReadTextFile(third), c.third);
    }
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path())) {
      EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
    }
    if (s.ok()) {
      struct stat st {};
      stat((dir / "a/one").c_str(), &st);
      EXPECT_EQ(st.st_mode & 0077, 0u);
    }
  }
}

TEST(FileSystem, AtomicWriteFilesOfNothingDoesNothing) {
  EXPECT_TRUE(AtomicWriteFiles({}).ok());
}

// The stamp changes with the size and with the time of the content, and a
// content time put back by hand still shows in the status-change time.
TEST(FileSystem, StampOfFileSeesSizeAndTimes) {
  TempDir dir;
  std::string f = dir / "f";
  WriteTextFile(f, "abc");
  auto before = StampOfFile(f);
  ASSERT_TRUE(before.has_value());
  EXPECT_EQ(before->size, 3u);
  EXPECT_EQ(StampOfFile(f), before);

  struct stat st {};
  ASSERT_EQ(stat(f.c_str(), &st), 0);
  usleep(20000);
  WriteTextFile(f, "xyz");
  struct timespec times[2] = {st.st_atim, st.st_mtim};
  ASSERT_EQ(utimensat(AT_FDCWD, f.c_str(), times, 0), 0);
  auto after = StampOfFile(f);
  ASSERT_TRUE(after.has_value());
  EXPECT_EQ(after->size, before->size);
  EXPECT_EQ(after->modified, before->modified);
  EXPECT_NE(after->changed, before->changed);

  EXPECT_FALSE(StampOfFile(dir.path()).has_value());
  EXPECT_FALSE(StampOfFile(dir / "missing").has_value());
}

// A copy carries the bytes whole, within one file system and across two
// (where the kernel copy is refused and read and write take over), and
// refuses what reading refuses, without writing anything.
TEST(FileSystem, CopyRegularFileCopiesWholeOrRefuses) {
  TempDir dir;
  std::string big(300000, 'x');
  for (size_t i = 0; i < big.size(); i += 7) big[i] = static_cast<char>('a' + i % 26);
  WriteTextFile(dir / "big", big);
  WriteTextFile(dir / "empty", "");
  std::vector<std::string> targets = {dir / "copy"};
  // /dev/shm is another file system than the temporary folder's, mostly.
  auto other = MakeTempDir("/dev/shm");
  if (other.ok()) targets.push_back(JoinPaths(*other, "copy"));
  for (const std::string& to : targets) {
    for (const std::string& from : {dir / "big", dir / "empty"}) {
      bool writing = true;
      auto copied = CopyRegularFile(from, to, 0600, 1 << 20, &writing);
      ASSERT_TRUE(copied.ok()) << copied.error().text();
      EXPECT_FALSE(writing);
      EXPECT_EQ(ReadTextFile(to), ReadTextFile(from)) << from << " to " << to;
      EXPECT_EQ(*copied, ReadTextFile(from).size());
    }
  }
  if (other.ok()) (void)RemoveAll(*other);

  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  ASSERT_TRUE(MakeDirs(dir / "folder", 0700).ok());
  struct Case {
    std::string from;
    size_t limit;
    std::string error;
  };
  const Case cases[] = {
      {dir / "fifo", 100, (dir / "fifo") + " is not a regular file"},
      {"/dev/zero", 100, "/dev/zero is not a regular file"},
      {dir / "folder", 100, "read " + (dir / "folder") + ": is a directory"},
      {dir / "big", 1000, (dir / "big") + " is larger than 1000 bytes"},
      {dir / "missing", 100, "open " + (dir / "missing") + ": no such file or directory"},
  };
  for (const Case& c : cases) {
    bool writing = true;
    auto copied = CopyRegularFile(c.from, dir / "refused", 0600, c.limit, &writing);
    ASSERT_FALSE(copied.ok()) << c.from;
    EXPECT_EQ(copied.error().text(), c.error);
    EXPECT_FALSE(writing) << c.from;
    EXPECT_FALSE(std::filesystem::exists(dir / "refused")) << c.from;
  }
  bool writing = false;
  auto copied = CopyRegularFile(dir / "big", dir / "folder", 0600, 1 << 20, &writing);
  ASSERT_FALSE(copied.ok());
  EXPECT_TRUE(writing);
}

}  // namespace
}  // namespace velum
