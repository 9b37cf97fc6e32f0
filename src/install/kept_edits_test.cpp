#include "install/kept_edits.h"

#include <gtest/gtest.h>

#include "support/testing.h"

namespace velum {
namespace {

using namespace velum::testing;

// Each keeping is a folder of its own holding chrome and user.js as they
// were; one in the same second gets the next number, and neither replaces
// the other.
TEST(KeptEdits, EachKeepingGetsANewFolder) {
  TempDir profile;
  WriteTextFile(profile / "chrome/userChrome.css", "/* mine */\n");
  WriteTextFile(profile / "chrome/extra/a.svg", "<svg/>");
  WriteTextFile(profile / "user.js", "user_pref(\"a\", 1);\n");

  auto first = KeepEdits(profile.path(), "2026-12-18T063012Z");
  ASSERT_TRUE(first.ok()) << first.error().text();
  EXPECT_EQ(*first, profile / "velum-edits/2026-12-18T063012Z");
  WriteTextFile(profile / "chrome/userChrome.css", "/* changed */\n");
  auto second = KeepEdits(profile.path(), "2026-12-18T063012Z");
  ASSERT_TRUE(second.ok()) << second.error().text();
  EXPECT_EQ(*second, profile / "velum-edits/2026-12-18T063012Z-2");

  auto kept = SnapshotTree(*first);
  EXPECT_EQ(kept["chrome/userChrome.css"], "/* mine */\n");
  EXPECT_EQ(kept["chrome/extra/a.svg"], "<svg/>");
  EXPECT_EQ(kept["user.js"], "user_pref(\"a\", 1);\n");
  EXPECT_EQ(SnapshotTree(*second)["chrome/userChrome.css"], "/* changed */\n");
  EXPECT_EQ(KeptEditFolders(profile.path()), (std::vector<std::string>{*first, *second}));
}

// A profile with only some of the files keeps those; a half-built folder
// (a killed run) is not listed as kept.
TEST(KeptEdits, OnlyWhatIsThereAndOnlyWhenWhole) {
  TempDir profile;
  WriteTextFile(profile / "user.js", "x");
  WriteTextFile(profile / "velum-edits/.building-123/user.js", "half");
  auto kept = KeepEdits(profile.path(), "2026-01-01T000000Z");
  ASSERT_TRUE(kept.ok()) << kept.error().text();
  EXPECT_FALSE(PathExists(*kept + "/chrome"));
  EXPECT_EQ(ReadTextFile(*kept + "/user.js"), "x");
  EXPECT_EQ(KeptEditFolders(profile.path()), (std::vector<std::string>{*kept}));
}

TEST(KeptEdits, StampForFolder) {
  EXPECT_EQ(StampForFolder("2026-12-18T06:30:12Z"), "2026-12-18T063012Z");
  EXPECT_EQ(StampForFolder(""), "unknown-time");
}

}  // namespace
}  // namespace velum
