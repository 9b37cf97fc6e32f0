#include "platform/temp_dir.h"

#include <gtest/gtest.h>
#include <windows.h>

#include "base/paths.h"
#include "platform/fs.h"
#include "platform/wide.h"

namespace velum {
namespace {

TEST(WindowsTempDir, FoldersUnderTemp) {
  std::wstring saved(32768, L'\0');
  saved.resize(GetEnvironmentVariableW(L"TMP", saved.data(), static_cast<DWORD>(saved.size())));
  auto base = MakeSystemTempDir("velum-t-");
  ASSERT_TRUE(base.ok()) << base.error().text();
  // TMP names the folder, and a user name like Zoë comes through.
  std::string zoe = JoinPaths(*base, "Zo\xC3\xAB");
  ASSERT_TRUE(MakeDirs(zoe, 0700).ok());
  ASSERT_TRUE(SetEnvironmentVariableW(L"TMP", WidePath(zoe).c_str()));
  EXPECT_EQ(SystemTempDir(), zoe);
  auto a = MakeSystemTempDir("velum-");
  auto b = MakeSystemTempDir("velum-");
  SetEnvironmentVariableW(L"TMP", saved.empty() ? nullptr : saved.c_str());
  ASSERT_TRUE(a.ok() && b.ok());
  EXPECT_NE(*a, *b);
  EXPECT_EQ(DirName(*a), zoe);
  EXPECT_TRUE(BaseName(*a).starts_with("velum-"));
  EXPECT_EQ(BaseName(*a).size(), std::string("velum-").size() + 6);
  EXPECT_TRUE(IsDirectory(*a));
  EXPECT_TRUE(RemoveAll(*base).ok());
}

}  // namespace
}  // namespace velum
