#include "base/paths.h"

#include <gtest/gtest.h>

#include "base/text.h"

namespace velum {
namespace {

constexpr PathStyle kPosix = PathStyle::Posix;
constexpr PathStyle kWindows = PathStyle::Windows;

// A POSIX-written path in the separators of the system the test runs on.
std::string native(const std::string& path) {
  return ReplaceAll(path, "/", std::string(1, PathSeparator()));
}

TEST(Paths, Clean) {
  struct {
    PathStyle style;
    const char* in;
    const char* want;
  } cases[] = {
      {kPosix, "", "."},
      {kPosix, "a//b/./c", "a/b/c"},
      {kPosix, "a/b/../c", "a/c"},
      {kPosix, "/../x", "/x"},
      {kPosix, "../../x", "../../x"},
      {kPosix, "a/../..", ".."},
      {kPosix, "/", "/"},
      {kPosix, "a/", "a"},
      {kPosix, "./", "."},
      {kPosix, "/a/b/..", "/a"},
      {kPosix, "a\\b", "a\\b"},  // a backslash is part of a POSIX name
      {kPosix, "C:/x", "C:/x"},
      // Clean paths, and paths that are clean but for one element.
      {kPosix, "/home/u/.cache/velum/t/_/chrome/a.css", "/home/u/.cache/velum/t/_/chrome/a.css"},
      {kPosix, "rel/.hidden/..x/x..", "rel/.hidden/..x/x.."},
      {kPosix, "a", "a"},
      {kPosix, ".", "."},
      {kPosix, "..", ".."},
      {kPosix, "/..", "/"},
      {kPosix, "/a/.", "/a"},
      {kPosix, "./a", "a"},
      {kPosix, "//", "/"},
      {kPosix, "/a//", "/a"},
      {kWindows, "C:\\Users\\Zo\xc3\xab\\..\\x", "C:\\Users\\x"},
      {kWindows, "c:/a//b/./c/", "C:\\a\\b\\c"},
      {kWindows, "C:\\..\\..\\x", "C:\\x"},  // nothing climbs above a drive
      {kWindows, "C:\\", "C:\\"},
      {kWindows, "C:x\\..\\..", "C:"},
      {kWindows, "\\\\server\\share\\a\\..\\..\\b", "\\\\server\\share\\b"},
      {kWindows, "//?/c:/long/../path", "\\\\?\\C:\\path"},
      {kWindows, "\\\\?\\UNC\\srv\\sh\\..\\x", "\\\\?\\UNC\\srv\\sh\\x"},
      {kWindows, "\\a\\..\\..", "\\"},
      {kWindows, "..\\..\\x", "..\\..\\x"},
      {kWindows, ".\\x/y", "x\\y"},
  };
  for (const auto& c : cases) EXPECT_EQ(CleanPath(c.in, c.style), c.want) << c.in;
}

TEST(Paths, Join) {
  EXPECT_EQ(JoinPaths("/home/u", ".config", "velum", "themes"),
            native("/home/u/.config/velum/themes"));
  // a leading separator does not restart
  EXPECT_EQ(JoinPaths("/root", "/x.css"), native("/root/x.css"));
  EXPECT_EQ(JoinPaths("/root", "../../etc"), native("/etc"));
  EXPECT_EQ(JoinPaths("a", ""), "a");
  EXPECT_EQ(JoinPaths("", ""), "");
  EXPECT_EQ(JoinPaths("", ".config", "velum"), native(".config/velum"));
}

TEST(Paths, AbsoluteDependsOnTheStyle) {
  struct {
    const char* path;
    bool posix;
    bool windows;
  } cases[] = {
      {"/x", true, true},
      {"x/y", false, false},
      {"C:\\x", false, true},
      {"C:/x", false, true},
      {"C:x", false, false},
      {"\\\\srv\\share", false, true},
      {"\\\\?\\C:\\x", false, true},
      {"\\x", false, true},
      {"", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsAbsolutePath(c.path, kPosix), c.posix) << c.path;
    EXPECT_EQ(IsAbsolutePath(c.path, kWindows), c.windows) << c.path;
  }
}

TEST(Paths, BaseAndDir) {
  EXPECT_EQ(BaseName("/p/abcd1234.default/", kPosix), "abcd1234.default");
  EXPECT_EQ(BaseName("", kPosix), ".");
  EXPECT_EQ(BaseName("///", kPosix), "/");
  EXPECT_EQ(DirName("/a/b/c", kPosix), "/a/b");
  EXPECT_EQ(DirName("c", kPosix), ".");
  EXPECT_EQ(BaseName("C:\\p\\x.default/", kWindows), "x.default");
  EXPECT_EQ(DirName("C:\\a\\b", kWindows), "C:\\a");
  EXPECT_EQ(DirName("C:\\a", kWindows), "C:\\");
  EXPECT_EQ(DirName("C:a", kWindows), "C:");
  EXPECT_EQ(DirName("\\\\srv\\share\\a", kWindows), "\\\\srv\\share\\");
}

TEST(Paths, Relative) {
  EXPECT_EQ(RelativePath("/t/chrome", "/t/chrome/icons/a.svg", kPosix), "icons/a.svg");
  EXPECT_EQ(RelativePath("/t/chrome", "/t/user.js", kPosix), "../user.js");
  EXPECT_EQ(RelativePath("/t/a/b", "/t/x", kPosix), "../../x");
  EXPECT_EQ(RelativePath("/t", "/t", kPosix), ".");
  EXPECT_EQ(RelativePath("/t/chrome", "/t/chromex/a.svg", kPosix), "../chromex/a.svg");
  EXPECT_EQ(RelativePath("/t/chrome/", "/t//chrome/./x/../a.svg", kPosix), "a.svg");
  EXPECT_EQ(RelativePath("/", "/t/a.svg", kPosix), "t/a.svg");
  EXPECT_EQ(RelativePath("a", "a/b/c", kPosix), "b/c");
  EXPECT_EQ(RelativePath("../a", "../a/b", kPosix), "b");
  EXPECT_EQ(RelativePath("C:\\t", "C:\\t\\chrome\\a.css", kWindows), "chrome\\a.css");
  EXPECT_EQ(RelativePath("/t", "rel", kPosix), std::nullopt);
  EXPECT_EQ(RelativePath("C:\\t\\chrome", "c:/t/user.js", kWindows), "..\\user.js");
  EXPECT_EQ(RelativePath("C:\\t", "D:\\t", kWindows), std::nullopt);
  EXPECT_EQ(RelativePath("C:\\t", "\\t", kWindows), std::nullopt);
}

TEST(Paths, InsideComparesWholeElements) {
  EXPECT_TRUE(IsInsidePath("/a/b/c", "/a/b", kPosix));
  EXPECT_TRUE(IsInsidePath("/a/b", "/a/b/", kPosix));
  EXPECT_FALSE(IsInsidePath("/a/bc", "/a/b", kPosix));
  EXPECT_FALSE(IsInsidePath("/a/b/../c", "/a/b", kPosix));
  EXPECT_TRUE(IsInsidePath("/x", "/", kPosix));
  EXPECT_TRUE(IsInsidePath("a/b", ".", kPosix));
  EXPECT_FALSE(IsInsidePath("../b", ".", kPosix));
  EXPECT_TRUE(IsInsidePath("C:\\t\\chrome\\a.css", "C:/t", kWindows));
  EXPECT_FALSE(IsInsidePath("C:\\t\\..\\..\\x", "C:\\t", kWindows));
  EXPECT_FALSE(IsInsidePath("D:\\t\\x", "C:\\t", kWindows));
  EXPECT_FALSE(IsInsidePath("C:\\tx", "C:\\t", kWindows));
  EXPECT_TRUE(IsInsidePath("C:\\x", "C:\\", kWindows));
  EXPECT_FALSE(IsInsidePath("D:\\x", "C:\\", kWindows));
  EXPECT_FALSE(IsInsidePath("C:x", ".", kWindows));
  EXPECT_FALSE(IsInsidePath("..\\b", ".", kWindows));
}

}  // namespace
}  // namespace velum
