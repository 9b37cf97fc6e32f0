#include "state/record_keys.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "base/paths.h"
#include "state/chosen_options.h"
#include "state/dirs.h"
#include "state/install_record.h"
#include "state/registry.h"
#include "support/testing.h"

namespace velum {
namespace {

using testing::PathExists;
using testing::ScopedEnv;
using testing::TempDir;

TEST(ProfileKey, IsTheCleanedAbsolutePath) {
  const std::string root = IsAbsolutePath("/p") ? "/p" : "C:\\p";
  EXPECT_EQ(ProfileKey(JoinPaths(root, "a", ".", "b")), JoinPaths(root, "a", "b"));
  EXPECT_TRUE(IsAbsolutePath(ProfileKey("relative.profile")));
  EXPECT_TRUE(IsFolderNameKey("abcd1234.default"));
  EXPECT_FALSE(IsFolderNameKey(ProfileKey("x")));
}

// Records that an earlier velum kept by folder name move to the one known
// profile with that folder name; a name two known profiles share, and a name
// none has, stay as they are.
TEST(AdoptFolderNameRecords, MovesOnlyWhatBelongsToOneProfile) {
  TempDir home;
  ScopedEnv env("HOME", home.path());
  std::filesystem::create_directories(ConfigDir());
  const std::string solo = home / "ff/aaaaaaaa.solo";
  const std::string work1 = home / "one/work";
  const std::string work2 = home / "two/work";
  ASSERT_TRUE(RegisterCurrentTheme("aaaaaaaa.solo", "lepton", "photon").ok());
  ASSERT_TRUE(RegisterCurrentTheme("work", "simplefox").ok());
  ASSERT_TRUE(RegisterCurrentTheme("gone.profile", "blue").ok());
  ASSERT_TRUE(RegisterCurrentTheme(ProfileKey(work1), "kept").ok());
  ChosenOptions options{.theme = "lepton", .values = {{"x.y", {.isSwitch = true, .on = true}}}};
  ASSERT_TRUE(RecordChosenOptions("aaaaaaaa.solo", options).ok());
  ASSERT_TRUE(WriteInstallRecord("aaaaaaaa.solo", InstallRecord{.theme = "lepton"}).ok());

  int asked = 0;
  auto adopted = AdoptFolderNameRecords([&] {
    ++asked;
    return std::vector<std::string>{solo, work1, work2};
  });
  ASSERT_TRUE(adopted.ok()) << adopted.error().text();
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(adopted->moved, std::vector<std::string>{"aaaaaaaa.solo"});
  EXPECT_EQ(adopted->ambiguous, std::vector<std::string>{"work"});

  auto records = RecordedCurrentThemes();
  ASSERT_TRUE(records.ok() && records->has_value());
  const ThemeRecords& r = **records;
  EXPECT_EQ(r.size(), 4u);
  EXPECT_EQ(r.at(ProfileKey(solo)), (ThemeRecord{"lepton", "photon"}));
  EXPECT_EQ(r.at("work").theme, "simplefox");
  EXPECT_EQ(r.at(ProfileKey(work1)).theme, "kept");
  EXPECT_EQ(r.at("gone.profile").theme, "blue");
  EXPECT_FALSE(r.contains(ProfileKey(work2)));
  auto moved = ChosenOptionsOf(ProfileKey(solo));
  ASSERT_TRUE(moved.ok());
  EXPECT_EQ(moved->values, options.values);
  EXPECT_TRUE(ChosenOptionsOf("aaaaaaaa.solo")->values.empty());
  ASSERT_TRUE(ReadInstallRecord(ProfileKey(solo)).has_value());
  EXPECT_FALSE(PathExists(InstallRecordPath("aaaaaaaa.solo")));

  // Once moved, nothing is left to move; the list of profiles is still
  // asked for while old names remain.
  adopted = AdoptFolderNameRecords([&] {
    ++asked;
    return std::vector<std::string>{solo};
  });
  ASSERT_TRUE(adopted.ok());
  EXPECT_TRUE(adopted->moved.empty());
  EXPECT_EQ(asked, 2);
}

TEST(InstallRecordPath, TwoFoldersWithOneNameGetTwoFiles) {
  TempDir home;
  ScopedEnv env("HOME", home.path());
  const std::string a = InstallRecordPath(ProfileKey(home / "one/work"));
  const std::string b = InstallRecordPath(ProfileKey(home / "two/work"));
  EXPECT_NE(a, b);
  EXPECT_TRUE(BaseName(a).starts_with("work-")) << a;
}

}  // namespace
}  // namespace velum
