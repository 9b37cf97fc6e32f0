#include "platform/name_folding.h"

#include <gtest/gtest.h>

#include "base/paths.h"
#include "platform/fs.h"
#include "platform/temp_dir.h"

namespace velum {
namespace {

TEST(NameFoldingWindows, NamesFold) {
  EXPECT_TRUE(FileNamesFold());
}

// A profile folder named in another letter case, or with a trailing dot,
// comes back as the folder is named on disk; what doesn't exist stays.
TEST(NameFoldingWindows, SpellingOnDisk) {
  auto made = MakeSystemTempDir("velum-spelling-");
  ASSERT_TRUE(made.ok()) << made.error().text();
  const std::string dir = SpellingOnDisk(*made);
  ASSERT_TRUE(MakeDirs(JoinPaths(dir, "Profiles", "efgh5678.work"), 0700).ok());
  const std::string want = JoinPaths(dir, "Profiles", "efgh5678.work");
  struct Case {
    std::string given;
    std::string want;
  } cases[] = {
      {JoinPaths(dir, "PROFILES", "EFGH5678.WORK"), want},
      {JoinPaths(dir, "profiles", "Efgh5678.Work") + ".", want},
      {dir + "/Profiles/EFGH5678.work", want},
      {JoinPaths(dir, "profiles", "Missing", "Deeper"),
       JoinPaths(dir, "Profiles", "Missing", "Deeper")},
  };
  for (const auto& c : cases) EXPECT_EQ(SpellingOnDisk(c.given), c.want) << c.given;
  // The drive letter in upper case.
  std::string lower = dir;
  lower[0] = static_cast<char>(lower[0] - 'A' + 'a');
  EXPECT_EQ(SpellingOnDisk(lower), dir);
  EXPECT_TRUE(RemoveAll(*made).ok());
}

}  // namespace
}  // namespace velum
