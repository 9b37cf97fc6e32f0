#include "platform/temp_dir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "base/paths.h"
#include "platform/fs.h"
#include "support/testing.h"
#include "support/unset_env.h"

namespace velum {
namespace {

using testing::ScopedEnv;
using testing::TempDir;

TEST(TempDir, SystemTempDirIsTmpdirElseTmp) {
  {
    ScopedEnv env("TMPDIR", "/somewhere/else");
    EXPECT_EQ(SystemTempDir(), "/somewhere/else");
  }
  {
    ScopedEnv env("TMPDIR", "");
    EXPECT_EQ(SystemTempDir(), "/tmp");
  }
  {
    testing::ScopedUnsetEnv unset("TMPDIR");
    EXPECT_EQ(SystemTempDir(), "/tmp");
  }
}

TEST(TempDir, NewPrivateFolderInTheSystemTempDir) {
  TempDir parent;
  ScopedEnv env("TMPDIR", parent.path());
  auto a = MakeSystemTempDir("velum.try-");
  auto b = MakeSystemTempDir("velum.try-");
  ASSERT_TRUE(a.ok()) << a.error().text();
  ASSERT_TRUE(b.ok()) << b.error().text();
  EXPECT_NE(*a, *b);
  EXPECT_EQ(DirName(*a), parent.path());
  EXPECT_TRUE(BaseName(*a).starts_with("velum.try-")) << *a;
  EXPECT_EQ(BaseName(*a).size(), std::string("velum.try-").size() + 6);
  struct stat st {};
  ASSERT_EQ(stat(a->c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700);
}

TEST(TempDir, MissingSystemTempDirIsAnError) {
  TempDir parent;
  ScopedEnv env("TMPDIR", parent / "missing");
  auto made = MakeSystemTempDir("x");
  ASSERT_FALSE(made.ok());
  EXPECT_TRUE(IsNotFound(made.error())) << made.error().text();
}

}  // namespace
}  // namespace velum
