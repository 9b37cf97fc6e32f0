#include "commands/profile_choice.h"

#include <gtest/gtest.h>

#include "support/testing.h"

namespace velum {
namespace {

TEST(ChooseTargetProfiles, ProfilesOption) {
  testing::TempDir dir;
  Options o;
  o.values["--profiles"] = std::string("/abs/a, b,,c,");
  o.values["--profiles-dir"] = dir.path();
  testing::CaptureOutput quiet;
  auto t = chooseTargetProfiles(o, Manifest{}, 0, "linux");
  ASSERT_TRUE(t.ok());
  EXPECT_EQ(t->paths, (std::vector<std::string>{"/abs/a", dir / " b", dir / "c"}));
  EXPECT_EQ(quiet.Stdout(), "");  // nothing listed, nothing printed
}

}  // namespace
}  // namespace velum
