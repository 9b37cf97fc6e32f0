#include "firefox/running.h"

#include <gtest/gtest.h>
#include <windows.h>

#include "support/testing.h"

namespace velum {
namespace {

using testing::TempDir;
using testing::WriteTextFile;

// Firefox opens parent.lock without sharing it for as long as it runs.
TEST(FirefoxHoldsProfile, ParentLockHeldOpen) {
  TempDir profile;
  const std::string lock = profile / "parent.lock";
  WriteTextFile(lock, "");
  EXPECT_FALSE(FirefoxHoldsProfile(profile.path()));
  HANDLE held = CreateFileA(lock.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(FirefoxHoldsProfile(profile.path()));
  CloseHandle(held);
  EXPECT_FALSE(FirefoxHoldsProfile(profile.path()));
}

}  // namespace
}  // namespace velum
