#include "fetch/unzip.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "support/testing.h"
#include "support/zip_builder.h"

namespace velum {
namespace {

using namespace velum::testing;

mode_t modeOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
  return st.st_mode;
}

TEST(Unzip, UnpacksInArchiveOrder) {
  TempDir dir;
  WriteTextFile(dir / "theme.zip", BuildZip({
                                       {"theme/", "", 040755},
                                       {"theme/velum.yaml", "name: t\n", 0100644},
                                       {"theme/run.sh", "#!/bin/sh\n", 0100755},
                                       {"deep/er/file.css", "x", 0104600},  // setuid dropped
                                       {"link", "/etc/passwd", 0120777},
                                   }));
  auto paths = Unzip(dir / "theme.zip", dir.path() + "/");
  ASSERT_TRUE(paths.ok()) << paths.error().text();
  EXPECT_EQ(*paths,
            (std::vector<std::string>{dir / "theme", dir / "theme/velum.yaml", dir / "theme/run.sh",
                                      dir / "deep/er/file.css", dir / "link"}));
  EXPECT_EQ(ReadTextFile(dir / "theme/velum.yaml"), "name: t\n");
  mode_t mask = umask(0);
  umask(mask);
  EXPECT_EQ(modeOf(dir / "theme/run.sh") & 07777, 0755 & ~mask);
  EXPECT_EQ(modeOf(dir / "deep/er/file.css") & 07777, 0600u);
  EXPECT_TRUE(S_ISDIR(modeOf(dir / "deep/er")));
  // A link entry is written as a plain file holding the target's name.
  EXPECT_TRUE(S_ISREG(modeOf(dir / "link")));
  EXPECT_EQ(ReadTextFile(dir / "link"), "/etc/passwd");
}

TEST(Unzip, RefusesNamesOutsideTheFolder) {
  TempDir dir;
  std::string dest = dir / "dest";
  struct {
    std::string name, shown;
  } cases[] = {
      {"../evil", dir / "evil"},         {"a/../../evil", dir / "evil"},
      {"a/../b", dest + "/b"},  // stays inside, but ".." is refused all the same
      {"/etc/evil", dest + "/etc/evil"}, {"./", dest},
  };
  for (const auto& c : cases) {
    WriteTextFile(dir / "t.zip",
                  BuildZip({{"first.txt", "1"}, {c.name, "bad"}, {"last.txt", "2"}}));
    auto paths = Unzip(dir / "t.zip", dest);
    ASSERT_FALSE(paths.ok()) << c.name;
    EXPECT_EQ(paths.error().text(), c.shown + ": illegal file path");
    // What came before stays; nothing after it is written.
    EXPECT_TRUE(PathExists(dest + "/first.txt"));
    EXPECT_FALSE(PathExists(dest + "/last.txt"));
    EXPECT_FALSE(PathExists(dir / "evil"));
    EXPECT_FALSE(PathExists(dest + "/etc"));
  }
}

// Entries are streamed to disk and counted: the count, an entry's size and
// the total are bounded, whatever the archive claims.
TEST(Unzip, BoundsEntriesAndSizes) {
  TempDir dir;
  const UnzipLimits limits{.entries = 3, .entryBytes = 1000, .totalBytes = 1500};
  struct Case {
    std::string name;
    std::vector<ZipEntry> entries;
    std::string want;  // the error, or "" when it unpacks
  } cases[] = {
      {"within the limits",
       {{"a", std::string(1000, 'a')}, {"d/", ""}, {"b", "b", 0100644, 400}},
       ""},
      {"too many entries",
       {{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}},
       "the archive holds more than 3 entries"},
      {"a large entry", {{"big", std::string(1001, 'x')}}, "big: larger than 1000 bytes unpacked"},
      {"a bomb", {{"zeros", "", 0100644, 1u << 30}}, "zeros: larger than 1000 bytes unpacked"},
      {"a bomb that claims to be small",
       {{"zeros", "", 0100644, 1u << 30, 10}},
       "zeros: larger than 1000 bytes unpacked"},
      {"too much in all",
       {{"a", std::string(800, 'a')}, {"b", std::string(800, 'b')}},
       "the archive unpacks to more than 1500 bytes"},
      {"too much in all, claimed small",
       {{"a", std::string(800, 'a')}, {"b", "", 0100644, 800, 1}},
       "the archive unpacks to more than 1500 bytes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string dest = dir / c.name;
    WriteTextFile(dir / "t.zip", BuildZip(c.entries));
    auto paths = Unzip(dir / "t.zip", dest, limits);
    if (c.want.empty()) {
      ASSERT_TRUE(paths.ok()) << paths.error().text();
      EXPECT_EQ(paths->size(), c.entries.size());
      EXPECT_EQ(ReadTextFile(dest + "/b"), "b" + std::string(400, '\0'));
      continue;
    }
    ASSERT_FALSE(paths.ok());
    EXPECT_THAT(paths.error().text(), ::testing::HasSubstr(c.want));
    // Nothing on disk grew past the limits.
    uintmax_t total = 0;
    if (PathExists(dest)) {
      for (auto& e : std::filesystem::recursive_directory_iterator(dest)) {
        if (e.is_regular_file()) total += e.file_size();
      }
    }
    EXPECT_LE(total, limits.totalBytes);
  }
  // The count is checked before anything is unpacked.
  EXPECT_FALSE(PathExists(dir / "too many entries/a"));
}

TEST(Unzip, NotAnArchive) {
  TempDir dir;
  WriteTextFile(dir / "t.zip", "<html>hello</html>");
  auto paths = Unzip(dir / "t.zip", dir.path());
  ASSERT_FALSE(paths.ok());
  EXPECT_THAT(paths.error().text(), ::testing::StartsWith("open " + (dir / "t.zip") + ": "));
  EXPECT_FALSE(Unzip(dir / "missing.zip", dir.path()).ok());
}

}  // namespace
}  // namespace velum
