#include "fetch/cache_move.h"

#include <gtest/gtest.h>

#include "platform/fs.h"
#include "support/testing.h"

namespace velum {
namespace {

using namespace velum::testing;

TEST(MoveIntoCache, MovesIntoAFreePlace) {
  TempDir cache;
  WriteTextFile(cache / ".download/123/file", "new");
  ASSERT_TRUE(MakeDirs(cache / "theme", 0700).ok());  // callers make the parent
  ASSERT_TRUE(MoveIntoCache(cache / ".download/123", cache / "theme/_", cache.path()).ok());
  EXPECT_EQ(ReadTextFile(cache / "theme/_/file"), "new");
  EXPECT_FALSE(PathExists(cache / ".download/123"));
}

TEST(MoveIntoCache, ReplacesAnEarlierDownload) {
  TempDir cache;
  WriteTextFile(cache / "theme/_/old-only", "old");
  WriteTextFile(cache / ".download/123/file", "new");
  Status st = MoveIntoCache(cache / ".download/123", cache / "theme/_", cache.path());
  ASSERT_TRUE(st.ok()) << st.error().text();
  EXPECT_EQ(ReadTextFile(cache / "theme/_/file"), "new");
  EXPECT_FALSE(PathExists(cache / "theme/_/old-only"));
  // The old copy is gone from the temporary area too.
  auto left = ListDir(cache / ".download");
  ASSERT_TRUE(left.ok());
  EXPECT_TRUE(left->empty());
}

TEST(MoveIntoCache, PutsTheOldCopyBackOnFailure) {
  TempDir cache;
  WriteTextFile(cache / "theme/_/old-only", "old");
  Status st = MoveIntoCache(cache / ".download/missing", cache / "theme/_", cache.path());
  ASSERT_FALSE(st.ok());
  EXPECT_EQ(ReadTextFile(cache / "theme/_/old-only"), "old");
  auto left = ListDir(cache / ".download");
  ASSERT_TRUE(left.ok());
  EXPECT_TRUE(left->empty());
}

}  // namespace
}  // namespace velum
