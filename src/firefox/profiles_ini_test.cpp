#include "firefox/profiles_ini.h"

#include <gtest/gtest.h>

#include "base/paths.h"
#include "base/text.h"

namespace velum {
namespace {

// "NAME|PATH|default" for each profile, in the order given.
std::string summary(const std::vector<FirefoxProfile>& profiles) {
  std::vector<std::string> out;
  for (const FirefoxProfile& p : profiles) {
    out.push_back(p.FirefoxName + "|" + p.Path + (p.IsDefault ? "|default" : ""));
  }
  return Join(out, "\n");
}

// As Firefox 153 writes it: two install sections, one profile in a folder of
// the user's choice, one whose folder lacks the random prefix.
const char kProfilesIni[] =
    "[Profile2]\r\n"
    "Name=Work things\r\n"
    "IsRelative=0\r\n"
    "Path=/home/u/Documents/work profile\r\n"
    "\r\n"
    "[Profile1]\r\n"
    "Name=default\r\n"
    "IsRelative=1\r\n"
    "Path=k3j4h5g6.default\r\n"
    "Default=1\r\n"
    "\r\n"
    "[Profile0]\r\n"
    "Name=default-esr\r\n"
    "IsRelative=1\r\n"
    "Path=Profiles/esr\r\n"
    "\r\n"
    "[General]\r\n"
    "StartWithLastProfile=1\r\n"
    "Version=2\r\n"
    "\r\n"
    "[Install4F96D1932A9F858E]\r\n"
    "Default=Profiles/esr\r\n"
    "Locked=1\r\n";

TEST(ParseProfilesIni, ListsRelativeAndAbsoluteProfilesWithTheDefaultFirst) {
  struct Case {
    std::string name;
    std::string profilesIni;
    std::string installsIni;
    std::string want;
  } cases[] = {
      {"install section of profiles.ini", kProfilesIni, "",
       "default-esr|/ff/Profiles/esr|default\n"
       "Work things|/home/u/Documents/work profile\n"
       "default|/ff/k3j4h5g6.default"},
      {"installs.ini wins, first install naming a listed profile", kProfilesIni,
       "[0123456789ABCDEF]\nDefault=gone.profile\n\n"
       "[308046B0AF4A39CB]\nDefault=/home/u/Documents/work profile\nLocked=1\n\n"
       "[4F96D1932A9F858E]\nDefault=Profiles/esr\n",
       "Work things|/home/u/Documents/work profile|default\n"
       "default|/ff/k3j4h5g6.default\n"
       "default-esr|/ff/Profiles/esr"},
      {"Default=1 without installs",
       "[Profile0]\nName=a\nPath=aaaaaaaa.a\n[Profile1]\nName=b\nPath=bbbbbbbb.b\nDefault=1\n", "",
       "b|/ff/bbbbbbbb.b|default\na|/ff/aaaaaaaa.a"},
      {"no default at all, a profile listed twice, comments",
       "; comment\n# another\n[Profile0]\nName=a\nPath=aaaaaaaa.a\n"
       "[Profile1]\nName=again\nPath=/ff/aaaaaaaa.a/\nIsRelative=0\n",
       "", "a|/ff/aaaaaaaa.a"},
      {"byte-order mark, spaces around keys and values",
       "\xEF\xBB\xBF[Profile0]\n  Name = spaced  \nIsRelative = 1\nPath = cccccccc.c\n", "",
       "spaced|/ff/cccccccc.c"},
      {"no profile", "[General]\nVersion=2\n", "", ""},
  };
  for (const Case& c : cases) {
    auto parsed = ParseProfilesIni(c.profilesIni, c.installsIni, "/ff");
    ASSERT_TRUE(parsed.ok()) << c.name << ": " << parsed.error().text();
    // Written with "/" whatever the system's separator is.
    EXPECT_EQ(ReplaceAll(summary(*parsed), std::string(1, PathSeparator()), "/"), c.want) << c.name;
  }
}

TEST(ParseProfilesIni, KeepsTheFolderNameAsTheKey) {
  auto parsed = ParseProfilesIni(kProfilesIni, "", "/ff");
  ASSERT_TRUE(parsed.ok());
  ASSERT_EQ(parsed->size(), 3u);
  EXPECT_EQ((*parsed)[0].FullName(), "esr");
  EXPECT_EQ((*parsed)[1].FullName(), "work profile");
  EXPECT_EQ((*parsed)[2].FullName(), "k3j4h5g6.default");
  EXPECT_EQ((*parsed)[2].ID, "k3j4h5g6");
  EXPECT_EQ((*parsed)[0].String(), "Firefox \x1b[1mdefault-esr\x1b[0m \x1b[2m(esr)\x1b[0m");
  // A name is shown as text, never as markup or terminal controls.
  auto odd = ParseProfilesIni("[Profile0]\nName=[red]x\x1b[2J\nPath=p.p\n", "", "/ff");
  ASSERT_TRUE(odd.ok());
  EXPECT_EQ((*odd)[0].String(), "Firefox \x1b[1m[red]x\\e[2J\x1b[0m \x1b[2m(p.p)\x1b[0m");
}

TEST(ParseProfilesIni, MalformedTextIsAnError) {
  struct Case {
    std::string profilesIni, installsIni, error;
  } cases[] = {
      {"[Profile0\nPath=a\n", "", "profiles.ini, line 1: unterminated section header"},
      {"[Profile0]\nName=a\njust words\n", "",
       "profiles.ini, line 3: neither a [section] nor "
       "KEY=VALUE"},
      {"Path=a\n[Profile0]\n", "", "profiles.ini, line 1: a value outside any section"},
      {"[Profile0]\nName=a\n", "", "profiles.ini: [Profile0] has no Path"},
      {"[Profile0]\nPath=a\n", "[X]\n=1\n",
       "installs.ini, line 2: neither a [section] nor "
       "KEY=VALUE"},
  };
  for (const Case& c : cases) {
    auto parsed = ParseProfilesIni(c.profilesIni, c.installsIni, "/ff");
    ASSERT_FALSE(parsed.ok()) << c.profilesIni;
    EXPECT_EQ(parsed.error().text(), c.error);
  }
}

}  // namespace
}  // namespace velum
