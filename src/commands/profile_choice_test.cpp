#include "commands/profile_choice.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/testing.h"

namespace velum {
namespace {

TEST(ChooseTargetProfiles, ProfilesOption) {
  testing::TempDir dir;
  testing::TempDir other;
  for (const auto& folder : {other / "a", dir / " b", dir / "c", dir / "aaaaaaaa.work"}) {
    testing::WriteTextFile(folder + "/prefs.js", "");
  }
  Options o;
  o.values["--profiles"] = other / "a" + ", b,,c,";
  o.values["--profiles-dir"] = dir.path();
  testing::CaptureOutput quiet;
  auto t = chooseTargetProfiles(o, Manifest{}, 0, "linux");
  ASSERT_TRUE(t.ok()) << t.error().text();
  EXPECT_EQ(t->paths, (std::vector<std::string>{other / "a", dir / " b", dir / "c"}));
  EXPECT_EQ(quiet.Stdout(), "");  // nothing listed, nothing printed

  // An entry that names no profile folder is refused, with the closest
  // names.
  o.values["--profiles"] = std::string("c,aaaaaaaa.wrok");
  t = chooseTargetProfiles(o, Manifest{}, 0, "linux");
  ASSERT_FALSE(t.ok());
  EXPECT_EQ(t.error().text(),
            "no profile of any browser is named \"aaaaaaaa.wrok\". did you mean aaaaaaaa.work?");
}

}  // namespace
}  // namespace velum
