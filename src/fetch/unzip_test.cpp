#include "fetch/unzip.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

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
