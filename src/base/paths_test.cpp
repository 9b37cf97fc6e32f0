#include "base/paths.h"

#include <gtest/gtest.h>

namespace velum {
namespace {

TEST(Paths, Clean) {
  struct {
    const char* in;
    const char* want;
  } cases[] = {
      {"", "."},
      {"a//b/./c", "a/b/c"},
      {"a/b/../c", "a/c"},
      {"/../x", "/x"},
      {"../../x", "../../x"},
      {"a/../..", ".."},
      {"/", "/"},
      {"a/", "a"},
      {"./", "."},
      {"/a/b/..", "/a"},
  };
  for (const auto& c : cases) EXPECT_EQ(CleanPath(c.in), c.want) << c.in;
}

TEST(Paths, Join) {
  EXPECT_EQ(JoinPaths("/home/u", ".config", "velum", "themes"), "/home/u/.config/velum/themes");
  EXPECT_EQ(JoinPaths("/root", "/x.css"), "/root/x.css");  // a leading separator does not restart
  EXPECT_EQ(JoinPaths("/root", "../../etc"), "/etc");
  EXPECT_EQ(JoinPaths("a", ""), "a");
  EXPECT_EQ(JoinPaths("", ""), "");
  EXPECT_EQ(JoinPaths("", ".config", "velum"), ".config/velum");
}

TEST(Paths, BaseAndDir) {
  EXPECT_EQ(BaseName("/p/abcd1234.default/"), "abcd1234.default");
  EXPECT_EQ(BaseName(""), ".");
  EXPECT_EQ(BaseName("///"), "/");
  EXPECT_EQ(DirName("/a/b/c"), "/a/b");
  EXPECT_EQ(DirName("c"), ".");
}

TEST(Paths, Relative) {
  EXPECT_EQ(RelativePath("/t/chrome", "/t/chrome/icons/a.svg"), "icons/a.svg");
  EXPECT_EQ(RelativePath("/t/chrome", "/t/user.js"), "../user.js");
  EXPECT_EQ(RelativePath("/t/a/b", "/t/x"), "../../x");
  EXPECT_EQ(RelativePath("/t", "/t"), ".");
  EXPECT_EQ(RelativePath("/t", "rel"), std::nullopt);
}

TEST(Paths, InsideComparesWholeElements) {
  EXPECT_TRUE(IsInsidePath("/a/b/c", "/a/b"));
  EXPECT_TRUE(IsInsidePath("/a/b", "/a/b/"));
  EXPECT_FALSE(IsInsidePath("/a/bc", "/a/b"));
  EXPECT_FALSE(IsInsidePath("/a/b/../c", "/a/b"));
  EXPECT_TRUE(IsInsidePath("/x", "/"));
  EXPECT_TRUE(IsInsidePath("a/b", "."));
  EXPECT_FALSE(IsInsidePath("../b", "."));
}

}  // namespace
}  // namespace velum
