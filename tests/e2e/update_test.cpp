// velum update against a local git daemon: a theme whose remote moved is
// fetched and installed again with its variant and options, whatever it was
// installed by; unchanged and pinned themes stay as they are; --check changes
// nothing and tells by its exit status; status and update agree.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/git_server.h"
#include "support/http_server.h"
#include "support/testing.h"

namespace velum {
namespace {

using namespace velum::testing;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr const char* kManifest =
    "name: shades\nuserChrome: userChrome.css\n"
    "variants:\n  light: {}\n  dark:\n    userChrome: dark.css\n";

// The inode of a path: a folder copied again gets a new one.
ino_t inodeOf(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

class UpdateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(git.running());
    first = git.Commit("owner/shades", {{"velum.yaml", kManifest},
                                        {"userChrome.css", "/* light */\n"},
                                        {"dark.css",
                                         "@media -moz-pref(\"shades.round\") {}\n"
                                         "/* dark one */\n"}});
    WriteTextFile(home / ".config/velum/themes/shades.yaml",
                  std::string(kManifest) + "download: " + git.Url("owner/shades") + "\n");
    p = profile("aaaaaaaa.a");
  }

  std::string profile(const std::string& name) {
    std::string path = profiles / name;
    WriteTextFile(path + "/prefs.js",
                  "user_pref(\"browser.startup.homepage_override.mstone\", \"128.0\");\n");
    return path;
  }
  RunOptions run() { return {.home = home.path(), .env = {{"VELUM_GIT_HOST", git.Base()}}}; }
  RunResult velum(std::vector<std::string> args) {
    args.insert(args.end(), {"--profiles-dir", profiles.path()});
    return RunVelum(args, run());
  }

  GitServer git;
  TempDir home, profiles;
  std::string first, p;
};

// Every way of naming the theme: status says behind and points at update,
// update installs the new commit with the variant and the options set, then
// status says up to date and a second update copies nothing.
TEST_F(UpdateTest, EveryKindOfReferenceFollowsItsBranch) {
  const std::vector<std::string> references = {"shades", "owner/shades",
                                               git.Url("owner/shades") + "/tree/main"};
  for (const std::string& reference : references) {
    SCOPED_TRACE(reference);
    ASSERT_EQ(velum({"use", reference, "dark", "-p", p}).status, 0);
    auto set = velum({"set", "shades.round=true", "-p", p});
    ASSERT_EQ(set.status, 0) << set.out;
    std::string before = ReadTextFile(p + "/chrome/userChrome.css");
    std::string newer = git.Commit(
        "owner/shades",
        {{"dark.css", "@media -moz-pref(\"shades.round\") {}\n/* dark " + reference + " */\n"}});

    auto status = velum({"status"});
    ASSERT_EQ(status.status, 0) << status.out;
    EXPECT_THAT(StripAnsi(status.out),
                HasSubstr("Behind its remote: branch main is at commit " + newer.substr(0, 12) +
                          " there; velum update installs it\n"));

    auto check = velum({"update", "--check"});
    EXPECT_EQ(check.status, 2) << check.out;
    EXPECT_THAT(StripAnsi(check.out), HasSubstr(" would move: "));
    EXPECT_EQ(ReadTextFile(p + "/chrome/userChrome.css"), before);

    auto update = velum({"update"});
    ASSERT_EQ(update.status, 0) << update.out;
    EXPECT_THAT(StripAnsi(update.out), HasSubstr(newer.substr(0, 7) + " ("));
    EXPECT_THAT(ReadTextFile(p + "/chrome/userChrome.css"), HasSubstr("/* dark " + reference));
    EXPECT_THAT(ReadTextFile(p + "/user.js"), HasSubstr("\"shades.round\", true"));

    status = velum({"status"});
    EXPECT_THAT(StripAnsi(status.out), HasSubstr("Up to date with its remote"));
    EXPECT_THAT(StripAnsi(status.out), Not(HasSubstr("Changed by hand")));

    ino_t chrome = inodeOf(p + "/chrome");
    auto again = velum({"update"});
    ASSERT_EQ(again.status, 0) << again.out;
    EXPECT_THAT(StripAnsi(again.out),
                HasSubstr(" (variant dark): up to date (" + newer.substr(0, 7)));
    EXPECT_THAT(StripAnsi(again.out + update.out + check.out), Not(HasSubstr("[bold]")));
    EXPECT_EQ(inodeOf(p + "/chrome"), chrome);
    EXPECT_EQ(velum({"update", "--check"}).status, 0);
  }
}

// A theme pinned to a tag stays there; update says so and fetches nothing.
// How often each run asks the remote of a theme installed by its address:
// the install clones without a listing before; with nothing moved, reapply
// and update list the remote and nothing else; once the branch moved, update
// lists it once and clones once.
TEST_F(UpdateTest, NothingMovedIsTheListingAlone) {
  git.Commit("owner/plain", {{"velum.yaml", "name: plain\nuserChrome: userChrome.css\n"},
                             {"userChrome.css", "/* one */\n"}});
  int seen = git.Exchanges("owner/plain");
  auto asked = [&] {
    int now = git.Exchanges("owner/plain");
    int since = now - seen;
    seen = now;
    return since;
  };
  auto q = profile("bbbbbbbb.b");
  ASSERT_EQ(velum({"use", "owner/plain", "-p", q}).status, 0);
  EXPECT_EQ(asked(), 1);
  auto reapply = velum({"reapply"});
  ASSERT_EQ(reapply.status, 0) << reapply.out;
  EXPECT_EQ(asked(), 1);
  auto update = velum({"update"});
  ASSERT_EQ(update.status, 0) << update.out;
  EXPECT_EQ(asked(), 1);
  git.Commit("owner/plain", {{"userChrome.css", "/* two */\n"}});
  update = velum({"update"});
  ASSERT_EQ(update.status, 0) << update.out;
  EXPECT_EQ(asked(), 2);
  EXPECT_EQ(ReadTextFile(q + "/chrome/userChrome.css"), "/* two */\n");
}

TEST_F(UpdateTest, PinnedThemesStay) {
  git.Commit("owner/pinned", {{"velum.yaml", "name: pinned\nuserChrome: c.css\ntag: v1\n"},
                              {"c.css", "/* one */\n"}});
  git.Tag("owner/pinned", "v1");
  ASSERT_EQ(velum({"use", "owner/pinned", "-p", p}).status, 0);
  git.Commit("owner/pinned", {{"c.css", "/* two */\n"}});

  auto update = velum({"update"});
  ASSERT_EQ(update.status, 0) << update.out;
  EXPECT_THAT(StripAnsi(update.out), HasSubstr("is pinned to v1 by the theme: it stays there"));
  EXPECT_EQ(ReadTextFile(p + "/chrome/userChrome.css"), "/* one */\n");
  EXPECT_EQ(velum({"update", "--check"}).status, 0);
}

// Only the profiles named by --profiles are looked at.
TEST_F(UpdateTest, OnlyTheNamedProfiles) {
  std::string q = profile("bbbbbbbb.b");
  ASSERT_EQ(velum({"use", "owner/shades", "light", "-p", p + "," + q}).status, 0);
  git.Commit("owner/shades", {{"userChrome.css", "/* lighter */\n"}});
  auto update = velum({"update", "--profiles", q});
  ASSERT_EQ(update.status, 0) << update.out;
  EXPECT_EQ(ReadTextFile(q + "/chrome/userChrome.css"), "/* lighter */\n");
  EXPECT_EQ(ReadTextFile(p + "/chrome/userChrome.css"), "/* light */\n");
  EXPECT_THAT(StripAnsi(update.out), Not(HasSubstr("aaaaaaaa")));
}

// A comma in a profile folder's name (Firefox allows it in profile names)
// does not split the profile in two when update and reapply install again.
TEST_F(UpdateTest, AProfileWithACommaInItsName) {
  std::string q = profile("bbbbbbbb.home,work");
  ASSERT_EQ(velum({"use", "owner/shades", "light", "-a"}).status, 0);
  git.Commit("owner/shades", {{"userChrome.css", "/* lighter */\n"}});
  auto update = velum({"update", "-a"});
  ASSERT_EQ(update.status, 0) << update.out;
  EXPECT_EQ(ReadTextFile(q + "/chrome/userChrome.css"), "/* lighter */\n");
  WriteTextFile(q + "/chrome/userChrome.css", "/* lost */\n");
  auto reapply = velum({"reapply", "--replace-edits"});
  ASSERT_EQ(reapply.status, 0) << reapply.out;
  EXPECT_EQ(ReadTextFile(q + "/chrome/userChrome.css"), "/* lighter */\n");
}

// Without git the forge's archive stands in: the listing over HTTP tells
// that the branch moved, the new commit's archive is installed.
TEST_F(UpdateTest, AnArchiveFetchedWithoutGit) {
  HttpServer http;
  TempDir noPrograms;
  auto publish = [&] {
    http.ServeGitRepository("/github/owner/shades", git.root() + "/owner/shades",
                            HttpServer::ArchiveStyle::GitHub);
  };
  publish();
  RunOptions options{.home = home.path(),
                     .env = {{"PATH", noPrograms.path()},
                             {"no_proxy", "127.0.0.1"},
                             {"NO_PROXY", "127.0.0.1"},
                             {"GIT_CONFIG_COUNT", "1"},
                             {"GIT_CONFIG_KEY_0", "url." + http.Url("/github/") + ".insteadOf"},
                             {"GIT_CONFIG_VALUE_0", "https://github.com/"}}};
  auto velumWithoutGit = [&](std::vector<std::string> args) {
    args.insert(args.end(), {"--profiles-dir", profiles.path()});
    return RunVelum(args, options);
  };
  auto used = velumWithoutGit({"use", "https://github.com/owner/shades", "light", "-p", p});
  ASSERT_EQ(used.status, 0) << used.out;
  EXPECT_EQ(velumWithoutGit({"update", "--check"}).status, 0);

  std::string newer = git.Commit("owner/shades", {{"userChrome.css", "/* archived */\n"}});
  publish();
  auto status = velumWithoutGit({"status"});
  EXPECT_THAT(StripAnsi(status.out), HasSubstr("is at commit " + newer.substr(0, 12)));
  EXPECT_EQ(velumWithoutGit({"update", "--check"}).status, 2);
  auto update = velumWithoutGit({"update"});
  ASSERT_EQ(update.status, 0) << update.out;
  EXPECT_THAT(StripAnsi(update.out), HasSubstr(first.substr(0, 7) + " → " + newer.substr(0, 7)));
  EXPECT_EQ(ReadTextFile(p + "/chrome/userChrome.css"), "/* archived */\n");
  EXPECT_EQ(velumWithoutGit({"update", "--check"}).status, 0);
}

TEST_F(UpdateTest, NothingInstalled) {
  auto r = velum({"update"});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_THAT(StripAnsi(r.out), HasSubstr("Nothing to update"));
}

}  // namespace
}  // namespace velum
