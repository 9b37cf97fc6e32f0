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

TEST(FirefoxProfile, DisplayStringShowsBrowserNameBoldAndFolderDimmed) {
  FirefoxProfile p = FirefoxProfileFromPath("/p/abcd1234.default-release");
  EXPECT_EQ(p.String(),
            expandMarkup("Firefox [bold]default-release[reset] [dim](abcd1234.default-release)"));
  EXPECT_EQ(p.String(),
            "Firefox \x1b[1mdefault-release\x1b[0m \x1b[2m(abcd1234.default-release)\x1b[0m");
  EXPECT_EQ(Sprintf("%s", p), p.String());
  // A folder without the random prefix shows its whole name, never an empty
  // one; the browser's own name for a profile comes first.
  struct Case {
    std::string path, firefoxName, browser, shown;
  } cases[] = {
      {"/p/work-profile", "", "", "Firefox work-profile (work-profile)"},
      {"/p/work-profile", "Work", "librewolf", "LibreWolf Work (work-profile)"},
      {"/z/abcd1234.Default (release)", "Default (release)", "zen",
       "Zen Default (release) (abcd1234.Default (release))"},
      {"/n/abcd1234.default-nightly", "", "firefox-nightly",
       "Firefox Nightly default-nightly (abcd1234.default-nightly)"},
  };
  for (const Case& c : cases) {
    FirefoxProfile q = FirefoxProfileFromPath(c.path);
    q.FirefoxName = c.firefoxName;
    q.BrowserId = c.browser;
    std::string plain;
    for (size_t i = 0; i < q.String().size(); ++i) {
      if (q.String()[i] == '\x1b') {
        i = q.String().find('m', i);
        continue;
      }
      plain += q.String()[i];
    }
    EXPECT_EQ(plain, c.shown);
  }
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
