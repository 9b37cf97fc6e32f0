// velum status against local git daemons: what is installed where, which
// profile is behind its remote, which was edited by hand, and a remote that
// is gone.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>

#include "support/git_server.h"
#include "support/testing.h"

namespace velum {
namespace {

using namespace velum::testing;
using ::testing::HasSubstr;
using ::testing::Not;

class StatusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(git.running());
    shadesCommit = git.Commit("owner/shades", {{"velum.yaml",
                                                "name: shades\nuserChrome: userChrome.css\n"
                                                "firefox: 100.0+\n"
                                                "variants:\n  light: {}\n"
                                                "  dark:\n    userChrome: dark.css\n"},
                                               {"userChrome.css", "/* light */\n"},
                                               {"dark.css", "/* dark */\n"}});
    plainCommit = git.Commit("owner/plain", {{"velum.yaml", "name: plain\nuserChrome: c.css\n"},
                                             {"c.css", "/* plain */\n"}});
    a = profile("aaaaaaaa.a");
    b = profile("bbbbbbbb.b");
  }

  std::string profile(const std::string& name) {
    std::string path = profiles / name;
    WriteTextFile(path + "/prefs.js",
                  "user_pref(\"browser.startup.homepage_override.mstone\", \"128.0\");\n");
    return path;
  }

  RunOptions run() { return {.home = home.path(), .env = {{"VELUM_GIT_HOST", git.Base()}}}; }
  RunResult status(std::vector<std::string> more = {}) {
    std::vector<std::string> args = {"status", "--profiles-dir", profiles.path()};
    args.insert(args.end(), more.begin(), more.end());
    return RunVelum(args, run());
  }

  GitServer git;
  TempDir home;
  TempDir profiles;
  std::string shadesCommit, plainCommit;
  std::string a, b;
};

// Two themed profiles: one is behind its remote (which gained a commit), the
// other was edited by hand; --offline asks no remote.
TEST_F(StatusTest, BehindItsRemoteAndEditedByHand) {
  ASSERT_EQ(RunVelum({"use", "owner/shades", "dark", "-p", a}, run()).status, 0);
  ASSERT_EQ(RunVelum({"use", "owner/plain", "-p", b}, run()).status, 0);
  profile("cccccccc.none");
  std::string newer = git.Commit("owner/shades", {{"dark.css", "/* darker */\n"}});
  WriteTextFile(b + "/chrome/userChrome.css", "/* edited */\n");

  auto r = status();
  ASSERT_EQ(r.status, 0) << r.out;
  std::string out = StripAnsi(r.out);
  EXPECT_THAT(out, HasSubstr("• Asking 2 remotes whether they moved\n"));
  size_t rowA = out.find("• Profile Firefox a (aaaaaaaa.a)\n");
  size_t rowB = out.find("• Profile Firefox b (bbbbbbbb.b)\n");
  ASSERT_NE(rowA, std::string::npos) << out;
  ASSERT_NE(rowB, std::string::npos) << out;
  ASSERT_LT(rowA, rowB);
  std::string first = out.substr(rowA, rowB - rowA), second = out.substr(rowB);
  // The theme by its name; its address once, where it came from.
  EXPECT_THAT(first, HasSubstr("  • Theme shades, variant dark\n"));
  EXPECT_EQ(first.find("owner/shades"), first.rfind("owner/shades")) << first;
  EXPECT_THAT(first, HasSubstr("  • From " + git.Url("owner/shades") + ", branch main, commit " +
                               shadesCommit.substr(0, 12) + "\n"));
  // In the local time zone, as people read it.
  EXPECT_THAT(first, ::testing::ContainsRegex(
                         "  • Installed [A-Z][a-z][a-z] [0-9][0-9] [A-Z][a-z][a-z] 20[0-9][0-9], "
                         "[0-9][0-9]:[0-9][0-9] "));
  EXPECT_THAT(first, HasSubstr("  • Firefox 128.0 is inside the theme's range"));
  EXPECT_THAT(first, HasSubstr("  • Behind its remote: branch main is at commit " +
                               newer.substr(0, 12) + " there; velum update installs it\n"));
  EXPECT_THAT(first, HasSubstr("  • chrome/ and user.js hold what velum installed\n"));

  EXPECT_THAT(second, HasSubstr("  • Theme plain\n"));
  EXPECT_THAT(second, HasSubstr("  • Up to date with its remote\n"));
  EXPECT_THAT(second, HasSubstr("  • Changed by hand since velum installed it "
                                "(chrome/userChrome.css): use, reapply, update and restore ask "
                                "before replacing these changes, and keep them first\n"));
  EXPECT_THAT(second, HasSubstr("  • Firefox 128.0 (the theme names no range of versions)\n"));
  EXPECT_THAT(out, Not(HasSubstr("cccccccc")));

  auto offline = status({"--offline"});
  ASSERT_EQ(offline.status, 0) << offline.out;
  std::string quiet = StripAnsi(offline.out);
  EXPECT_THAT(quiet, Not(HasSubstr("Asking")));
  EXPECT_THAT(quiet, Not(HasSubstr("Behind")));
  EXPECT_THAT(quiet, HasSubstr("  • Remote not asked (--offline)\n"));
}

// A remote that can no longer be reached is a warning in its row; the
// command succeeds. A record of an earlier velum shows what it can.
TEST_F(StatusTest, AnUnreachableRemoteIsAWarning) {
  auto gone = std::make_unique<GitServer>();
  ASSERT_TRUE(gone->running());
  gone->Commit("owner/gone", {{"velum.yaml", "name: gone\nuserChrome: c.css\n"}, {"c.css", "c"}});
  ASSERT_EQ(RunVelum({"use", gone->Url("owner/gone"), "-p", a}, run()).status, 0);
  gone.reset();
  WriteTextFile(home / ".config/velum/currently.yaml",
                ReadTextFile(home / ".config/velum/currently.yaml") + "bbbbbbbb.b: owner/plain\n");

  auto r = status();
  ASSERT_EQ(r.status, 0) << r.out;
  std::string out = StripAnsi(r.out);
  EXPECT_THAT(out, HasSubstr("• Asking 1 remote whether it moved\n"));
  EXPECT_THAT(out, HasSubstr("  • Couldn't ask the remote whether it moved ("));
  EXPECT_THAT(out, HasSubstr("• Profile Firefox b (bbbbbbbb.b)\n  • Theme plain\n"
                             "  • Installed by an earlier velum: nothing more was recorded\n"));
}

TEST_F(StatusTest, NothingInstalled) {
  auto r = status();
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(StripAnsi(r.out), "• No profile has a theme installed by velum.\n");
}

// status --json: one object per themed profile with the documented fields,
// and nothing but the document on standard output.
TEST_F(StatusTest, JsonForTwoProfiles) {
  ASSERT_EQ(RunVelum({"use", "owner/shades", "dark", "-p", a}, run()).status, 0);
  ASSERT_EQ(RunVelum({"use", "owner/plain", "-p", b}, run()).status, 0);
  std::string newer = git.Commit("owner/shades", {{"dark.css", "/* darker */\n"}});
  WriteTextFile(b + "/chrome/userChrome.css", "/* edited */\n");

  auto r = status({"--json"});
  ASSERT_EQ(r.status, 0) << r.out;
  auto document = nlohmann::json::parse(r.out, nullptr, false);
  ASSERT_FALSE(document.is_discarded()) << r.out;
  const auto& profiles = document.at("profiles");
  ASSERT_EQ(profiles.size(), 2u) << r.out;
  const auto& first = profiles[0];
  const auto& second = profiles[1];
  EXPECT_EQ(first["path"], a);
  EXPECT_EQ(first["folder"], "aaaaaaaa.a");
  EXPECT_EQ(first["browser"], "firefox");
  EXPECT_TRUE(first.contains("name"));
  EXPECT_EQ(first["theme"], "owner/shades");
  EXPECT_EQ(first["theme_name"], "shades");
  EXPECT_EQ(first["variant"], "dark");
  EXPECT_EQ(first["address"], git.Url("owner/shades"));
  EXPECT_EQ(first["revision"], "main");
  EXPECT_EQ(first["commit"], shadesCommit);
  EXPECT_EQ(first["state"], "behind");
  EXPECT_EQ(first["remote_commit"], newer);
  EXPECT_EQ(first["firefox_version"], "128.0");
  EXPECT_EQ(first["inside_range"], true);
  EXPECT_EQ(first["edited"], nlohmann::json::array());
  EXPECT_TRUE(first["installed_at"].get<std::string>().ends_with("Z"));

  EXPECT_EQ(second["path"], b);
  EXPECT_EQ(second["theme_name"], "plain");
  EXPECT_EQ(second["variant"], nullptr);
  EXPECT_EQ(second["commit"], plainCommit);
  EXPECT_EQ(second["state"], "current");
  EXPECT_EQ(second["inside_range"], nullptr);
  EXPECT_EQ(second["edited"], nlohmann::json::array({"chrome/userChrome.css"}));

  auto offline = status({"--json", "--offline"});
  auto quiet = nlohmann::json::parse(offline.out, nullptr, false);
  ASSERT_FALSE(quiet.is_discarded()) << offline.out;
  EXPECT_EQ(quiet["profiles"][0]["state"], "unchecked");
}

TEST_F(StatusTest, JsonWithoutAnyThemeIsAnEmptyList) {
  auto r = status({"--json"});
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(nlohmann::json::parse(r.out), nlohmann::json::parse(R"({"profiles": []})"));
}

}  // namespace
}  // namespace velum
