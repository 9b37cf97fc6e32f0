#include "firefox/running.h"

#include <gtest/gtest.h>

#include "support/testing.h"

namespace velum {
namespace {

using testing::TempDir;
using testing::WriteTextFile;

// On Windows only parent.lock counts, and only when it cannot be opened: a
// parent.lock that anyone may read was left by a Firefox that has ended.
TEST(FirefoxHoldsProfile, WindowsLooksAtParentLock) {
  TempDir profile;
  EXPECT_FALSE(FirefoxHoldsProfileOn("windows", profile.path()));
  WriteTextFile(profile / "parent.lock", "");
  EXPECT_FALSE(FirefoxHoldsProfileOn("windows", profile.path()));
  // The other systems do not look at it.
  EXPECT_FALSE(FirefoxHoldsProfileOn("linux", profile.path()));
}

}  // namespace
}  // namespace velum
