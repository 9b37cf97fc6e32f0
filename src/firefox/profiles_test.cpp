#include "firefox/profiles.h"

#include <gtest/gtest.h>

#include "console/markup.h"
#include "support/testing.h"

namespace velum {
namespace {

using testing::ScopedEnv;

TEST(FirefoxProfileFromPath, SplitsTheFolderNameAtItsFirstDot) {
  struct Case {
    std::string path, id, name, fullName;
  } cases[] = {
      {"/p/abcd1234.default-release", "abcd1234", "default-release", "abcd1234.default-release"},
      {"/p/abcd1234.a.b.c", "abcd1234", "a.b.c", "abcd1234.a.b.c"},
      {"/p/abcd1234.my.profile/", "abcd1234", "my.profile", "abcd1234.my.profile"},
      {"abcd1234.work", "abcd1234", "work", "abcd1234.work"},
      {"/p/Profiles/plain", "plain", "", "plain"},
  };
  for (const Case& c : cases) {
    FirefoxProfile p = FirefoxProfileFromPath(c.path);
    EXPECT_EQ(p.ID, c.id) << c.path;
    EXPECT_EQ(p.Name, c.name) << c.path;
    EXPECT_EQ(p.Path, c.path) << c.path;
    EXPECT_EQ(p.FullName(), c.fullName) << c.path;
  }
}

TEST(FirefoxProfile, DisplayStringShowsNameBoldAndIdDimmed) {
  FirefoxProfile p = FirefoxProfileFromPath("/p/abcd1234.default-release");
  EXPECT_EQ(p.String(), expandMarkup("[bold]default-release [reset][dim](abcd1234)"));
  EXPECT_EQ(p.String(), "\x1b[1mdefault-release \x1b[0m\x1b[2m(abcd1234)\x1b[0m");
  EXPECT_EQ(Sprintf("%s", p), p.String());
}

TEST(FirefoxProfileFromDisplayString, FindsTheRecordOfTheMatchingPath) {
  std::vector<std::string> paths = {"/p/aaaaaaaa.one", "/p/bbbbbbbb.two", "/q/bbbbbbbb.two"};
  FirefoxProfile p =
      FirefoxProfileFromDisplayString(FirefoxProfileFromPath(paths[1]).String(), paths);
  EXPECT_EQ(p.Path, "/p/bbbbbbbb.two");  // the earlier of two equal display strings
  EXPECT_EQ(p.Name, "two");
}

TEST(FirefoxProfileFromDisplayStringDeathTest, AbortsWhenNothingMatches) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  ScopedEnv debug("DEBUG", "1");
  EXPECT_DEATH(FirefoxProfileFromDisplayString("nothing", {"/p/aaaaaaaa.one"}),
               "internal error: can't get profile from display string");
}

}  // namespace
}  // namespace velum
