#include "firefox/running.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "support/testing.h"

namespace velum {
namespace {

using testing::TempDir;

TEST(FirefoxHoldsProfile, LockLinkNamesAProcess) {
  struct Case {
    std::string target;  // empty: no lock link
    bool held;
  };
  const Case cases[] = {
      {"", false},
      {"127.0.0.1:+" + std::to_string(getpid()), true},
      {"127.0.0.1:+2147483646", false},
      {"garbage", true},
      {"127.0.0.1:+12x", true},
  };
  for (const Case& c : cases) {
    TempDir profile;
    if (!c.target.empty()) std::filesystem::create_symlink(c.target, profile / "lock");
    EXPECT_EQ(FirefoxHoldsProfileOn("linux", profile.path()), c.held) << c.target;
    EXPECT_EQ(FirefoxHoldsProfileOn("macos", profile.path()), c.held) << c.target;
    // On Windows the link means nothing.
    EXPECT_FALSE(FirefoxHoldsProfileOn("windows", profile.path())) << c.target;
  }
}

}  // namespace
}  // namespace velum
