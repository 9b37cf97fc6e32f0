#include "firefox/running.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>

namespace velum {
namespace {

namespace fs = std::filesystem;

// Firefox opens parent.lock without sharing it for as long as it runs.
TEST(FirefoxHoldsProfile, ParentLockHeldOpen) {
  const fs::path profile =
      fs::temp_directory_path() / ("velum-running-" + std::to_string(GetCurrentProcessId()));
  fs::create_directories(profile);
  const fs::path lock = profile / "parent.lock";
  std::ofstream(lock).close();
  const std::u8string name = profile.u8string();
  const std::string path(name.begin(), name.end());
  EXPECT_FALSE(FirefoxHoldsProfile(path));
  HANDLE held = CreateFileW(lock.wstring().c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(FirefoxHoldsProfile(path));
  CloseHandle(held);
  EXPECT_FALSE(FirefoxHoldsProfile(path));
  std::error_code ignored;
  fs::remove_all(profile, ignored);
}

}  // namespace
}  // namespace velum
