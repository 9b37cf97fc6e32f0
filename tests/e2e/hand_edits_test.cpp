// Changes made by hand to an installed theme: velum's own changes (set)
// never count as such; real ones are asked about on a terminal, skipped
// (exit status 1) without one, and kept byte for byte in a dated folder of
// their own before anything replaces them, through any number of later runs.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "support/git_server.h"
#include "support/testing.h"
#include "support/velum_terminal.h"

namespace velum {
namespace {

using namespace velum::testing;
using ::testing::HasSubstr;
using ::testing::Not;
namespace fs = std::filesystem;

// The dated folders below PROFILE/velum-edits.
std::vector<std::string> keptFolders(const std::string& profile) {
  std::vector<std::string> found;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(profile + "/velum-edits", ec)) {
    found.push_back(e.path().string());
  }
  std::sort(found.begin(), found.end());
  return found;
}

class HandEditsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(git.running());
    git.Commit("owner/round", {{"velum.yaml", "name: round\nuserChrome: userChrome.css\n"},
                               {"userChrome.css", "@media -moz-pref(\"round.tabs\") {}\n"}});
    p = profiles / "aaaaaaaa.a";
    WriteTextFile(p + "/prefs.js",
                  "user_pref(\"browser.startup.homepage_override.mstone\", \"128.0\");\n");
    ASSERT_EQ(velum({"use", "owner/round", "-p", p}).status, 0);
  }

  RunOptions run() { return {.home = home.path(), .env = {{"VELUM_GIT_HOST", git.Base()}}}; }
  RunResult velum(std::vector<std::string> args) {
    args.insert(args.end(), {"--profiles-dir", profiles.path()});
    return RunVelum(args, run());
  }
  // A hand edit of the stylesheet and a file of the user's own.
  void editByHand() {
    WriteTextFile(p + "/chrome/userChrome.css", kEdited);
    WriteTextFile(p + "/chrome/mine/extra.css", "/* mine */\n");
  }

  static constexpr const char* kEdited = "/* my own rule */\n\x01\xff\n";
  GitServer git;
  TempDir home, profiles;
  std::string p;
};

// `set` changes user.js: neither status nor reapply takes that for a hand
// edit.
TEST_F(HandEditsTest, VelumsOwnChangesAreNoHandEdits) {
  auto set = velum({"set", "round.tabs=true", "-p", p});
  ASSERT_EQ(set.status, 0) << set.out;
  auto status = velum({"status", "--offline"});
  EXPECT_THAT(StripAnsi(status.out), HasSubstr("chrome/ and user.js hold what velum installed"));
  auto reapply = velum({"reapply"});
  ASSERT_EQ(reapply.status, 0) << reapply.out;
  EXPECT_THAT(StripAnsi(reapply.out), Not(HasSubstr("by hand")));
  EXPECT_FALSE(PathExists(p + "/velum-edits"));
  EXPECT_THAT(ReadTextFile(p + "/user.js"), HasSubstr("\"round.tabs\", true"));
}

// Without a terminal the edited profile is skipped with exit status 1, for
// use, reapply, update and restore alike; nothing is changed or kept.
TEST_F(HandEditsTest, WithoutATerminalTheEditedProfileIsSkipped) {
  editByHand();
  const std::vector<std::vector<std::string>> commands = {
      {"reapply"}, {"use", "owner/round", "-p", p}, {"restore", "-p", p}};
  for (const auto& command : commands) {
    SCOPED_TRACE(command[0]);
    auto r = velum(command);
    EXPECT_EQ(r.status, 1) << r.out;
    std::string out = StripAnsi(r.out);
    EXPECT_THAT(out, HasSubstr("Skipping profile Firefox a (aaaaaaaa.a): its changes made by hand stay"));
    EXPECT_THAT(out, HasSubstr("--replace-edits"));
    EXPECT_EQ(ReadTextFile(p + "/chrome/userChrome.css"), kEdited);
    EXPECT_FALSE(PathExists(p + "/velum-edits"));
  }
  git.Commit("owner/round", {{"userChrome.css", "/* newer */\n"}});
  auto update = velum({"update"});
  EXPECT_EQ(update.status, 1) << update.out;
  EXPECT_EQ(ReadTextFile(p + "/chrome/userChrome.css"), kEdited);
}

// With --replace-edits the edits are kept first; two reapplies and an update
// later the kept copy is still there, byte for byte, and the only one.
TEST_F(HandEditsTest, KeptEditsSurviveLaterRuns) {
  editByHand();
  auto first = velum({"reapply", "--replace-edits"});
  ASSERT_EQ(first.status, 0) << first.out;
  auto kept = keptFolders(p);
  ASSERT_EQ(kept.size(), 1u) << first.out;
  EXPECT_THAT(StripAnsi(first.out), HasSubstr("as they were in " + kept[0]));
  EXPECT_THAT(fs::path(kept[0]).filename().string(),
              ::testing::MatchesRegex("20[0-9-]+T[0-9]{6}Z"));
  auto before = SnapshotTree(kept[0]);
  EXPECT_EQ(before["chrome/userChrome.css"], kEdited);
  EXPECT_EQ(before["chrome/mine/extra.css"], "/* mine */\n");
  EXPECT_NE(ReadTextFile(p + "/chrome/userChrome.css"), kEdited);

  ASSERT_EQ(velum({"reapply"}).status, 0);
  ASSERT_EQ(velum({"reapply"}).status, 0);
  git.Commit("owner/round", {{"userChrome.css", "/* newer */\n"}});
  auto update = velum({"update"});
  ASSERT_EQ(update.status, 0) << update.out;
  EXPECT_EQ(ReadTextFile(p + "/chrome/userChrome.css"), "/* newer */\n");
  EXPECT_EQ(keptFolders(p), kept);
  EXPECT_EQ(SnapshotTree(kept[0]), before);

  // Edited again: a second folder beside the first.
  editByHand();
  ASSERT_EQ(velum({"use", "owner/round", "-p", p, "--replace-edits"}).status, 0);
  EXPECT_EQ(keptFolders(p).size(), 2u);
  EXPECT_EQ(SnapshotTree(kept[0]), before);

  auto status = velum({"status", "--offline"});
  EXPECT_THAT(StripAnsi(status.out), HasSubstr("Changes made by hand that velum kept: "));
  editByHand();
  auto restore = velum({"restore", "-p", p, "--replace-edits"});
  ASSERT_EQ(restore.status, 0) << restore.out;
  EXPECT_THAT(StripAnsi(restore.out), HasSubstr("Changes made by hand that velum kept stay in " +
                                                p + "/velum-edits (3 copies)"));
  EXPECT_EQ(SnapshotTree(kept[0]), before);
}

// On a terminal the files are named and the user asked; Enter keeps them
// and skips the profile (no failure: the user chose), "y" replaces them after
// keeping them.
TEST_F(HandEditsTest, OnATerminalTheUserDecides) {
  editByHand();
  auto keep = RunVelumInTerminal({"reapply", "--profiles-dir", profiles.path()}, run(),
                                 {{"Replace them?", kKeyEnter}});
  EXPECT_EQ(keep.status, 0) << keep.output;
  std::string out = StripAnsi(keep.output);
  EXPECT_THAT(out, HasSubstr("chrome/mine/extra.css"));
  EXPECT_THAT(out, HasSubstr("chrome/userChrome.css"));
  EXPECT_EQ(ReadTextFile(p + "/chrome/userChrome.css"), kEdited);
  EXPECT_FALSE(PathExists(p + "/velum-edits"));

  auto replace = RunVelumInTerminal({"reapply", "--profiles-dir", profiles.path()}, run(),
                                    {{"Replace them?", "y\r"}});
  EXPECT_EQ(replace.status, 0) << replace.output;
  ASSERT_EQ(keptFolders(p).size(), 1u);
  EXPECT_EQ(ReadTextFile(keptFolders(p)[0] + "/chrome/userChrome.css"), kEdited);
  EXPECT_NE(ReadTextFile(p + "/chrome/userChrome.css"), kEdited);
}

}  // namespace
}  // namespace velum
