#include "platform/fs.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cerrno>

#include "base/paths.h"
#include "platform/temp_dir.h"
#include "platform/wide.h"

namespace velum {
namespace {

// A folder of the test's own under %TEMP%, removed afterwards.
class WindowsFs : public ::testing::Test {
 protected:
  void SetUp() override {
    auto made = MakeSystemTempDir("velum-fs-");
    ASSERT_TRUE(made.ok()) << made.error().text();
    dir = *made;
  }
  void TearDown() override {
    if (!dir.empty()) {
      EXPECT_TRUE(RemoveAll(dir).ok());
    }
  }
  std::string at(const std::string& rel) const { return JoinPaths(dir, rel); }
  void write(const std::string& rel, const std::string& text) {
    ASSERT_TRUE(MakeDirs(DirName(at(rel)), 0700).ok());
    ASSERT_TRUE(WriteFile(at(rel), text, 0644).ok());
  }
  std::string read(const std::string& rel) {
    auto r = ReadFile(at(rel));
    return r.ok() ? *r : "<" + r.error().text() + ">";
  }
  // A symbolic link as Windows makes them; false where the system refuses
  // (no privilege and no developer mode) or only claims to make one (wine).
  bool link(const std::string& rel, const std::string& target, bool folder) {
    DWORD flags = SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE;
    if (folder) flags |= SYMBOLIC_LINK_FLAG_DIRECTORY;
    std::wstring wide = WidePath(at(rel));
    if (!CreateSymbolicLinkW(wide.c_str(), Widen(target).c_str(), flags)) return false;
    DWORD attrs = GetFileAttributesW(wide.c_str());
    return attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_REPARSE_POINT);
  }
  std::string dir;
};

TEST_F(WindowsFs, NonAsciiNamesRoundTrip) {
  const std::string user = "Zo\xC3\xAB";                          // Zoë
  const std::string folder = "\xD0\x9F\xD1\x80\xD0\xBE\xD1\x84";  // Проф
  write(user + "/" + folder + "/userChrome.css", "/* \xE2\x9C\x93 */");
  EXPECT_EQ(read(user + "/" + folder + "/userChrome.css"), "/* \xE2\x9C\x93 */");
  EXPECT_EQ(*StatPath(at(user + "/" + folder)), FileKind::Directory);
  EXPECT_EQ(*ListDir(at(user)), std::vector<std::string>{folder});
  // The name on disk is the wide form of the UTF-8 text, not its bytes.
  DWORD attrs = GetFileAttributesW((Widen(dir) + L"\\Zo\u00EB").c_str());
  EXPECT_NE(attrs, INVALID_FILE_ATTRIBUTES);
  EXPECT_TRUE(RenamePath(at(user), at(user + "2")).ok());
  EXPECT_EQ(read(user + "2/" + folder + "/userChrome.css"), "/* \xE2\x9C\x93 */");
}

TEST_F(WindowsFs, ListingIsSortedByName) {
  for (const char* name : {"b", "A", "c", "\xC3\xA9", "B10", "B2"}) write(name, "");
  EXPECT_EQ(*ListDir(dir), (std::vector<std::string>{"A", "B10", "B2", "b", "c", "\xC3\xA9"}));
}

// A batch replaces every file; one held by another program stops the batch
// at its rename, the earlier files new and the later ones old, with no
// temporary file left.
TEST_F(WindowsFs, AtomicBatchReplacesOrStopsAtAHeldFile) {
  write("a", "old a");
  write("b", "old b");
  write("c", "old c");
  ASSERT_TRUE(AtomicWriteFiles({{at("a"), "new a", 0644}, {at("b"), "new b", 0644}}).ok());
  EXPECT_EQ(read("a"), "new a");
  EXPECT_EQ(read("b"), "new b");
  HANDLE holder = CreateFileW(WidePath(at("b")).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  auto held = AtomicWriteFiles(
      {{at("a"), "newer a", 0644}, {at("b"), "newer b", 0644}, {at("c"), "new c", 0644}});
  CloseHandle(holder);
  EXPECT_FALSE(held.ok());
  EXPECT_EQ(read("a"), "newer a");
  EXPECT_EQ(read("b"), "new b");
  EXPECT_EQ(read("c"), "old c");
  EXPECT_EQ(*ListDir(dir), (std::vector<std::string>{"a", "b", "c"}));
  auto stamp = StampOfFile(at("c"));
  ASSERT_TRUE(stamp.has_value());
  EXPECT_EQ(stamp->size, 5u);
}

TEST_F(WindowsFs, AtomicReplaceOverAnExistingFile) {
  ASSERT_TRUE(AtomicWriteFile(at("f"), "one", 0644).ok());
  ASSERT_TRUE(AtomicWriteFile(at("f"), "two", 0644).ok());
  EXPECT_EQ(read("f"), "two");
  // A program that holds the file without letting others delete it (an
  // antivirus scanning it) is waited for a little while; when it keeps the
  // file, the replacement fails and the old content stays whole.
  HANDLE holder = CreateFileW(WidePath(at("f")).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  auto held = AtomicWriteFile(at("f"), "three", 0644);
  CloseHandle(holder);
  ASSERT_FALSE(held.ok());
  EXPECT_TRUE(held.error().code() == EACCES || held.error().code() == EBUSY) << held.error().text();
  EXPECT_EQ(read("f"), "two");
  EXPECT_EQ(*ListDir(dir), std::vector<std::string>{"f"});  // no temporary file left
  // RenamePath replaces a file too.
  write("g", "new");
  ASSERT_TRUE(RenamePath(at("g"), at("f")).ok());
  EXPECT_EQ(read("f"), "new");
}

TEST_F(WindowsFs, RenameNoReplaceRefusesWhatExists) {
  write("from/f", "new");
  write("file", "old");
  ASSERT_TRUE(MakeDirs(at("to"), 0700).ok());  // empty: a plain rename would replace it
  for (const char* target : {"to", "file"}) {
    auto moved = RenameNoReplace(at("from"), at(target));
    ASSERT_FALSE(moved.ok()) << target;
    EXPECT_EQ(moved.error().code(), EEXIST) << moved.error().text();
  }
  EXPECT_EQ(read("from/f"), "new");
  EXPECT_EQ(read("file"), "old");
  ASSERT_TRUE(RenameNoReplace(at("from"), at("fresh")).ok());
  EXPECT_EQ(read("fresh/f"), "new");
  // A plain rename puts a folder in the place of an empty one, as elsewhere.
  ASSERT_TRUE(RenamePath(at("fresh"), at("to")).ok());
  EXPECT_EQ(read("to/f"), "new");
}

TEST_F(WindowsFs, ALockHeldIsNotTakenTwice) {
  std::string path = at("lock");
  auto first = FileLock::Acquire(path);
  ASSERT_TRUE(first.ok()) << first.error().text();
  int waits = 0;
  auto second = FileLock::AcquireWaiting(
      path, false, [&] { ++waits; }, [] { return Status(Error("held", EWOULDBLOCK)); });
  ASSERT_FALSE(second.ok());
  EXPECT_EQ(second.error().code(), EWOULDBLOCK);
  EXPECT_EQ(waits, 1);
  auto shared = FileLock::AcquireWaiting(path, true, nullptr,
                                         [] { return Status(Error("held", EWOULDBLOCK)); });
  EXPECT_FALSE(shared.ok());
  {
    FileLock moved = std::move(*first);  // the lock goes with the value
  }
  auto again = FileLock::AcquireWaiting(path, true, nullptr, nullptr);
  ASSERT_TRUE(again.ok()) << again.error().text();
  auto alsoShared = FileLock::AcquireWaiting(path, true, nullptr,
                                             [] { return Status(Error("held", EWOULDBLOCK)); });
  EXPECT_TRUE(alsoShared.ok());
  // The lock file can still be removed by others (the cache being cleared).
  EXPECT_TRUE(RemoveAll(path).ok());
}

TEST_F(WindowsFs, ErrorsNameThePathAndKeepTheCause) {
  auto missing = ReadFile(at("missing"));
  ASSERT_FALSE(missing.ok());
  EXPECT_TRUE(missing.error().text().starts_with("open " + at("missing") + ": "));
  EXPECT_TRUE(IsNotFound(missing.error()));
  EXPECT_EQ(*StatPath(at("missing")), FileKind::Missing);
  write("file", "text");
  EXPECT_EQ(*StatPath(at("file/below")), FileKind::Missing);
  ASSERT_TRUE(MakeDirs(at("folder"), 0700).ok());
  EXPECT_EQ(ReadFile(at("folder")).error().text(), "read " + at("folder") + ": is a directory");
  EXPECT_EQ(ReadRegularFile(at("file"), 3).error().text(), at("file") + " is larger than 3 bytes");
  EXPECT_EQ(ReadFile("NUL").error().text(), "NUL is not a regular file");
  auto made = MakeDir(at("folder"), 0700);
  ASSERT_FALSE(made.ok());
  EXPECT_EQ(made.error().code(), EEXIST);
}

TEST_F(WindowsFs, PathsPastTheClassicLimit) {
  std::string rel;
  for (int k = 0; k < 12; ++k) rel += (k ? "/" : "") + std::string(30, static_cast<char>('a' + k));
  ASSERT_GT(at(rel).size(), static_cast<size_t>(MAX_PATH));
  ASSERT_TRUE(MakeDirs(at(rel), 0700).ok());
  ASSERT_TRUE(AtomicWriteFile(at(rel + "/user.js"), "x", 0644).ok());
  EXPECT_EQ(read(rel + "/user.js"), "x");
  EXPECT_EQ(*ListDir(at(rel)), std::vector<std::string>{"user.js"});
  ASSERT_TRUE(RenamePath(at(rel + "/user.js"), at(rel + "/user.js.bak")).ok());
  EXPECT_EQ(*StatPath(at(rel + "/user.js.bak")), FileKind::File);
  EXPECT_TRUE(RemoveAll(at(rel.substr(0, 30))).ok());
  EXPECT_EQ(*StatPath(at(rel.substr(0, 30))), FileKind::Missing);
}

TEST_F(WindowsFs, ReadOnlyEntriesAreRemovedToo) {
  ASSERT_TRUE(MakeDirs(at("t/ro"), 0700).ok());
  ASSERT_TRUE(WriteFile(at("t/ro/file"), "x", 0444).ok());
  EXPECT_NE(GetFileAttributesW(WidePath(at("t/ro/file")).c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
  ASSERT_TRUE(WriteFile(at("t/ro/file2"), "x", 0644).ok());
  EXPECT_EQ(GetFileAttributesW(WidePath(at("t/ro/file2")).c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
  EXPECT_TRUE(RemoveAll(at("t")).ok());
  EXPECT_EQ(*StatPath(at("t")), FileKind::Missing);
  EXPECT_TRUE(RemoveAll(at("t")).ok());
}

// Reparse points are this system's symbolic links: seen as links, never
// entered when a tree is removed or copied.
TEST_F(WindowsFs, LinksAreNotFollowedOutOfATree) {
  write("outside/keep.css", "mine");
  write("theme/own.css", "theme");
  if (!link("theme/folder-link", at("outside"), true)) GTEST_SKIP() << "no symbolic links here";
  ASSERT_TRUE(link("theme/file-link", at("outside/keep.css"), false));
  ASSERT_TRUE(link("theme/dangling", at("nowhere"), false));
  ASSERT_TRUE(IsSymlink(at("theme/folder-link")));
  EXPECT_FALSE(IsSymlink(at("outside")));
  EXPECT_EQ(*LstatPath(at("theme/folder-link")), FileKind::Other);
  EXPECT_EQ(*LstatPath(at("theme/file-link")), FileKind::Other);
  EXPECT_EQ(*StatPath(at("theme/folder-link")), FileKind::Directory);
  EXPECT_EQ(*StatPath(at("theme/dangling")), FileKind::Missing);
  EXPECT_EQ(*ReadLink(at("theme/file-link")), at("outside/keep.css"));

  ASSERT_TRUE(CopyTree(at("theme"), at("copy")).ok());
  EXPECT_TRUE(IsSymlink(at("copy/folder-link")));
  EXPECT_EQ(read("copy/own.css"), "theme");

  ASSERT_TRUE(RemoveAll(at("theme")).ok());
  ASSERT_TRUE(RemoveAll(at("copy")).ok());
  EXPECT_EQ(*StatPath(at("theme")), FileKind::Missing);
  EXPECT_EQ(read("outside/keep.css"), "mine");
}

TEST_F(WindowsFs, RealPathAndTempDirs) {
  ASSERT_TRUE(MakeDirs(at("a/b"), 0700).ok());
  auto real = RealPath(at("a"));
  ASSERT_TRUE(real.ok()) << real.error().text();
  EXPECT_EQ(*real, at("a"));
  auto t1 = MakeTempDir(dir), t2 = MakeTempDir(dir);
  ASSERT_TRUE(t1.ok() && t2.ok());
  EXPECT_NE(*t1, *t2);
  EXPECT_EQ(BaseName(*t1).find_first_not_of("0123456789"), std::string::npos);
  auto age = AgeInSeconds(*t1);
  ASSERT_TRUE(age.ok());
  EXPECT_LT(*age, 600);
}

}  // namespace
}  // namespace velum
