#include "install/glob.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "support/testing.h"

namespace velum {
namespace {

using testing::TempDir;
using testing::WriteTextFile;
namespace fs = std::filesystem;

TEST(MatchGlobElementTest, Table) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*", "", true},
      {"*", ".hidden", true},
      {"a*b", "axxb", true},
      {"a*b", "axxbc", false},
      {"a**b", "ab", true},
      {"a?c", "abc", true},
      {"a?c", "ac", false},
      {"?", "é", true},
      {"??", "é", false},
      {"é?", "éx", true},
      {"[a-c]x", "bx", true},
      {"[a-c]x", "dx", false},
      {"[^a-c]x", "dx", true},
      {"[^a-c]x", "ax", false},
      {"[xa-c]", "x", true},
      {"[\\]]", "]", true},
      {"[é-ë]", "ê", true},
      {"{a,b{c,d}}", "bd", true},
      {"{a,b{c,d}}", "b", false},
      {"*.{png,svg}", "x.svg", true},
      {"*.{png,svg}", "x.css", false},
      {"{,x}a", "a", true},
      {"{a*,b}c", "axyc", true},
      {"\\*", "*", true},
      {"\\*", "a", false},
      {"a]b}c,", "a]b}c,", true},
  };
  for (const auto& c : cases) {
    auto got = MatchGlobElement(c.pattern, c.name);
    ASSERT_TRUE(got.ok()) << c.pattern;
    EXPECT_EQ(*got, c.match) << c.pattern << " ~ " << c.name;
  }
}

TEST(MatchGlobElementTest, MalformedPatterns) {
  for (const char* p : {"[a", "[", "[]a]", "[a-]", "[-a]", "[^", "{a,b", "{a,{b}", "a\\"}) {
    auto got = MatchGlobElement(p, "a");
    ASSERT_FALSE(got.ok()) << p;
    EXPECT_EQ(got.error().text(), kBadGlobPattern);
  }
}

class GlobTreeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* f : {"a.css", "b.css", ".hidden.css", "icons/a.svg", "icons/b.png",
                          "icons/sub/c.svg", "chrome/x.css", "chrome/icons/y.svg"}) {
      WriteTextFile(dir_ / f, f);
    }
    fs::create_directory_symlink("icons", dir_ / "link");
    fs::create_symlink("nowhere", dir_ / "dangling.css");
  }

  // The matches of a pattern under the tree, relative to it.
  std::vector<std::string> matches(const std::string& pattern) {
    auto got = Glob(dir_.path() + "/" + pattern);
    EXPECT_TRUE(got.ok()) << pattern;
    std::vector<std::string> rel;
    if (!got.ok()) return rel;
    for (const auto& p : *got) rel.push_back(p.substr(dir_.path().size() + 1));
    return rel;
  }

  TempDir dir_;
};

TEST_F(GlobTreeTest, PatternsMatchInOrder) {
  using V = std::vector<std::string>;
  struct Case {
    std::string pattern;
    V want;
  } cases[] = {
      {"*.css", {".hidden.css", "a.css", "b.css"}},
      {"?.css", {"a.css", "b.css"}},
      {"[a].css", {"a.css"}},
      {"[^a].css", {"b.css"}},
      {"[a-b].css", {"a.css", "b.css"}},
      {"{b,a}.css", {"a.css", "b.css"}},
      {"*", {".hidden.css", "a.css", "b.css", "chrome", "icons", "link"}},
      {"icons", {"icons"}},
      {"a.css", {"a.css"}},
      {"missing.css", {}},
      {"dangling.css", {}},
      {"a.css/**", {}},
      {"icons/*/c.svg", {"icons/sub/c.svg"}},
      {"link/*.svg", {"link/a.svg"}},
      {"icons/**", {"icons/a.svg", "icons/b.png", "icons/sub", "icons/sub/c.svg"}},
      {"icons/**/", {"icons/a.svg", "icons/b.png", "icons/sub", "icons/sub/c.svg"}},
      {"chrome/**", {"chrome/icons", "chrome/icons/y.svg", "chrome/x.css"}},
      // Sub-folders come before the folder itself; "**" walks each real
      // folder once, so "link" (to icons, walked already) is not walked again.
      {"**/*.svg", {"chrome/icons/y.svg", "icons/sub/c.svg", "icons/a.svg"}},
      {"icons/**/*.svg", {"icons/sub/c.svg", "icons/a.svg"}},
      {"link/**/*.svg", {"link/sub/c.svg", "link/a.svg"}},
      {"**/c.svg", {"icons/sub/c.svg"}},
      {"*/sub", {"icons/sub", "link/sub"}},
      {"**/sub/**", {"icons/sub/c.svg"}},
  };
  for (const auto& c : cases) EXPECT_EQ(matches(c.pattern), c.want) << c.pattern;
}

TEST_F(GlobTreeTest, TrailingDoubleStarWalksEverythingBelow) {
  std::vector<std::string> want = {
      ".hidden.css",        "a.css",           "b.css", "chrome",      "chrome/icons",
      "chrome/icons/y.svg", "chrome/x.css",    "icons", "icons/a.svg", "icons/b.png",
      "icons/sub",          "icons/sub/c.svg", "link"};  // the link, but not again what it leads to
  EXPECT_EQ(matches("**"), want);
}

TEST_F(GlobTreeTest, RepeatedDoubleStarsCostNoMoreThanOne) {
  // Found by fuzzing: thirty "**" in a row once walked the tree for minutes.
  std::string many;
  for (int i = 0; i < 30; ++i) many += "**/";
  EXPECT_EQ(matches(many + "*.svg"), matches("**/*.svg"));
  EXPECT_EQ(matches(many + "**"), matches("**"));
  EXPECT_EQ(matches("icons/**//**/*.svg"), matches("icons/**/*.svg"));
}

TEST_F(GlobTreeTest, EscapedDotsDoNotClimb) {
  // Found by fuzzing: "\.." unescaped to ".." after the path was cleaned and
  // matched the folder above.
  EXPECT_EQ(matches("\\.."), std::vector<std::string>{});
  EXPECT_EQ(matches("icons/\\../a.css"), std::vector<std::string>{});
  EXPECT_EQ(matches("icons/\\./a.svg"), std::vector<std::string>{});
}

TEST_F(GlobTreeTest, KindsAreReported) {
  auto got = GlobEntries(dir_ / "*");
  ASSERT_TRUE(got.ok());
  std::vector<bool> dirs;
  for (const auto& m : *got) dirs.push_back(m.isDir);
  EXPECT_EQ(dirs, (std::vector<bool>{false, false, false, true, true, true}));
}

TEST_F(GlobTreeTest, MalformedPatternIsAnErrorEvenWithoutMatches) {
  for (const char* p : {"[a.css", "missing/{a,b", "x/[/y", "icons/{a,b/c}"}) {
    auto got = Glob(dir_ / p);
    ASSERT_FALSE(got.ok()) << p;
    EXPECT_EQ(got.error().text(), kBadGlobPattern);
    EXPECT_FALSE(ValidateGlob(p).ok()) << p;
  }
  EXPECT_TRUE(ValidateGlob("a/**/{b,c}/[x-z]?*").ok());
}

TEST(GlobTest, LinkCycleIsNotFollowedRoundAndRound) {
  TempDir dir;
  WriteTextFile(dir / "d/f", "");
  fs::create_directory_symlink("..", dir / "d/up");
  auto got = Glob(dir / "**");
  ASSERT_TRUE(got.ok());
  std::vector<std::string> want = {dir / "d", dir / "d/f", dir / "d/up"};
  EXPECT_EQ(*got, want);
}

TEST(GlobTest, RelativePatternAndEmptyPattern) {
  TempDir dir;
  WriteTextFile(dir / "x/y.css", "");
  std::string old = fs::current_path().string();
  fs::current_path(dir.path());
  auto got = Glob("x/*.css");
  auto empty = Glob("");
  fs::current_path(old);
  ASSERT_TRUE(got.ok());
  EXPECT_EQ(*got, std::vector<std::string>{"x/y.css"});
  ASSERT_TRUE(empty.ok());
  EXPECT_TRUE(empty->empty());
}

}  // namespace
}  // namespace velum

namespace velum {
namespace {

TEST(GlobTest, DoubledLinksAreWalkedOnce) {
  // Two links to the next folder at every level: 2^16 paths, 17 folders.
  testing::TempDir dir;
  for (int i = 0; i < 16; ++i) {
    std::string d = dir / ("d" + std::to_string(i));
    fs::create_directories(d);
    fs::create_directory_symlink("../d" + std::to_string(i + 1), d + "/a");
    fs::create_directory_symlink("../d" + std::to_string(i + 1), d + "/b");
  }
  testing::WriteTextFile(dir / "d16/f.css", "");
  auto got = Glob(dir / "d0/**");
  ASSERT_TRUE(got.ok());
  EXPECT_LT(got->size(), 64u);
  EXPECT_EQ(std::count_if(got->begin(), got->end(),
                          [](const std::string& p) { return p.ends_with("/f.css"); }),
            1);
}

TEST(GlobTest, LinksLeavingTheLinkRootAreNotWalked) {
  testing::TempDir dir;
  testing::WriteTextFile(dir / "outside/secret.css", "");
  testing::WriteTextFile(dir / "root/in/a.css", "");
  fs::create_directory_symlink("../outside", dir / "root/out");
  fs::create_directory_symlink("in", dir / "root/again");
  auto got = Glob(dir / "root/**", dir / "root");
  ASSERT_TRUE(got.ok());
  std::vector<std::string> want = {dir / "root/again", dir / "root/again/a.css", dir / "root/in",
                                   dir / "root/out"};
  EXPECT_EQ(*got, want);
}

}  // namespace
}  // namespace velum
