#include "fetch/gitmodules.h"

#include <gtest/gtest.h>

namespace velum {
namespace {

TEST(Gitmodules, Parse) {
  auto subs = ParseGitmodules(
      "# the icons\n"
      "[submodule \"icons\"]\n"
      "\tpath = vendor/icons\n"
      "\turl = ../icons.git ; relative\n"
      "[core]\n"
      "\tpath = not/a/submodule\n"
      "[Submodule \"with space\"]\n"
      "\tPath = \"a b\"\n"
      "\tURL = https://github.com/o/ab\n"
      "[submodule \"no url\"]\n"
      "\tpath = nowhere\n");
  ASSERT_EQ(subs.size(), 2u);
  EXPECT_EQ(subs[0].name, "icons");
  EXPECT_EQ(subs[0].path, "vendor/icons");
  EXPECT_EQ(subs[0].url, "../icons.git");
  EXPECT_EQ(subs[1].name, "with space");
  EXPECT_EQ(subs[1].path, "a b");
  EXPECT_EQ(subs[1].url, "https://github.com/o/ab");
}

TEST(Gitmodules, Addresses) {
  struct {
    std::string super, url, address;  // empty: an error
  } cases[] = {
      {"https://github.com/o/theme", "../icons", "https://github.com/o/icons"},
      {"https://github.com/o/theme/", "../icons.git", "https://github.com/o/icons.git"},
      {"https://github.com/o/theme.git", "./sub", "https://github.com/o/theme.git/sub"},
      {"https://github.com/o/theme", "../../p/icons", "https://github.com/p/icons"},
      {"https://github.com/o/theme", "../../../x", ""},
      {"https://github.com/o/theme", "https://gitlab.com/g/x", "https://gitlab.com/g/x"},
      {"https://github.com/o/theme", "git@github.com:o/x.git", "git@github.com:o/x.git"},
  };
  for (const auto& c : cases) {
    auto a = SubmoduleAddress(c.super, c.url);
    if (c.address.empty()) {
      EXPECT_FALSE(a.ok()) << c.url;
    } else {
      ASSERT_TRUE(a.ok()) << c.url << ": " << a.error().text();
      EXPECT_EQ(*a, c.address) << c.url;
    }
  }
}

TEST(Gitmodules, SafePaths) {
  for (const char* ok : {"vendor/icons", "icons", "a b/c", "icons/"}) {
    EXPECT_TRUE(IsSafeSubmodulePath(ok)) << ok;
  }
  for (const char* bad : {"", "/etc", "../up", "a/../../b", "a//b", "./a", "a\\b", ".git/hooks",
                          ".GIT", "a/."}) {
    EXPECT_FALSE(IsSafeSubmodulePath(bad)) << bad;
  }
}

}  // namespace
}  // namespace velum
