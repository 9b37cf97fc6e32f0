#include "state/dirs.h"

#include <gtest/gtest.h>

#include "support/testing.h"

namespace velum {
namespace {

using testing::ScopedEnv;

TEST(DataDirs, Locations) {
  ScopedEnv home("HOME", "/home/u");
  EXPECT_EQ(ConfigDir({"themes"}), "/home/u/.config/velum/themes");
  EXPECT_EQ(CacheDir({"ab", "_"}), "/home/u/.cache/velum/ab/_");
  EXPECT_EQ(CacheDir(), GetCacheDir());
  EXPECT_EQ(CacheDir({"a", ""}), CacheDir({"a"}));
  EXPECT_EQ(CacheDir({"../x"}), "/home/u/.cache/x");
  EXPECT_EQ(CacheDir({"/abs"}), "/home/u/.cache/velum/abs");
}

TEST(DataDirs, NoHomeMeansWorkingFolder) {
  ScopedEnv home("HOME", "");
  EXPECT_EQ(GetConfigDir(), ".config/velum");
  EXPECT_EQ(GetCacheDir(), ".cache/velum");
}

}  // namespace
}  // namespace velum
