#include "platform/env.h"

#include <gtest/gtest.h>
#include <windows.h>

#include "platform/wide.h"

namespace velum {
namespace {

TEST(WindowsEnv, VariablesSetEmptyAndUnset) {
  ASSERT_TRUE(SetEnvironmentVariableW(L"VELUM_TEST_VAR", L"Zo\u00EB"));
  EXPECT_EQ(GetEnv("VELUM_TEST_VAR"), std::optional<std::string>("Zo\xC3\xAB"));
  ASSERT_TRUE(SetEnvironmentVariableW(L"VELUM_TEST_VAR", L""));
  EXPECT_EQ(GetEnv("VELUM_TEST_VAR"), std::optional<std::string>(""));
  ASSERT_TRUE(SetEnvironmentVariableW(L"VELUM_TEST_VAR", nullptr));
  EXPECT_EQ(GetEnv("VELUM_TEST_VAR"), std::nullopt);
  EXPECT_EQ(GetEnvText("VELUM_TEST_VAR"), "");
  std::wstring longValue(5000, L'x');
  ASSERT_TRUE(SetEnvironmentVariableW(L"VELUM_TEST_VAR", longValue.c_str()));
  EXPECT_EQ(GetEnvText("VELUM_TEST_VAR"), std::string(5000, 'x'));
  SetEnvironmentVariableW(L"VELUM_TEST_VAR", nullptr);
}

TEST(WindowsEnv, TheUserAndTheSystem) {
  EXPECT_EQ(OSName(), "windows");
  EXPECT_EQ(HomeDir(), GetEnvText("USERPROFILE"));
  auto login = LoginName();
  ASSERT_TRUE(login.ok()) << login.error().text();
  EXPECT_FALSE(login->empty());
  EXPECT_EQ(login->find('\0'), std::string::npos);
  auto cwd = WorkingDir();
  ASSERT_TRUE(cwd.ok());
  EXPECT_EQ(cwd->find('\0'), std::string::npos);
  EXPECT_GE(cwd->size(), 2u);
}

}  // namespace
}  // namespace velum
