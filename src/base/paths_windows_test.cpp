/*
 * Checks the path helpers on Windows: which spellings count as absolute, and that joining and
 * cleaning turn forward slashes into backslashes.
 */
#include "base/paths.h"

#include <gtest/gtest.h>

namespace velum {
namespace {

TEST(WindowsPaths, DrivesAreAbsolute) {
  for (const char* path : {"C:\\Users\\Zoë", "c:/x", "\\x", "/x", "\\\\server\\share"}) {
    EXPECT_TRUE(IsAbsolutePath(path)) << path;
  }
  // "C:x" names a place under that drive's current directory, so a drive letter without a slash
  // stays relative.
  for (const char* path : {"C:", "C:x", "x\\y", ".\\x", "~\\x"}) {
    EXPECT_FALSE(IsAbsolutePath(path)) << path;
  }
  EXPECT_EQ(JoinPaths("C:\\Users\\Zoë", "AppData/Roaming", "velum"),
            "C:\\Users\\Zoë\\AppData\\Roaming\\velum");
  EXPECT_EQ(CleanPath("C:/work/../themes/./x"), "C:\\themes\\x");
}

}  // namespace
}  // namespace velum
