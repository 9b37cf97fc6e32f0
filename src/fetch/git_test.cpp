#include "fetch/git.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "state/dirs.h"
#include "support/git_server.h"
#include "support/testing.h"

namespace velum {
namespace {

using namespace velum::testing;
using ::testing::HasSubstr;
using ::testing::StartsWith;

class DownloadRepositoryTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(server.running()); }
  std::string temp(const std::string& name) { return CacheDir({".download", name}); }
  std::string head(const std::string& folder) {
    return RunShell("git rev-parse HEAD && git status --short", folder).out;
  }

  TempDir home;
  ScopedEnv homeEnv{"HOME", home.path()};
  GitServer server;
  ScopedEnv hostEnv{"VELUM_GIT_HOST", server.Base()};
};

TEST_F(DownloadRepositoryTest, Failures) {
  server.Commit("o/bare", {{"README", "no manifest\n"}});
  server.Commit("o/broken", {{"velum.yaml", "name: [unclosed\n"}});
  server.Commit("o/nameless", {{"velum.yaml", "download: https://elsewhere.test/x\n"}});
  server.Commit("o/badbranch", {{"velum.yaml", "name: b\nbranch: nope\n"}});
  struct {
    std::string repo, error;
  } cases[] = {
      {"o/bare", server.Url("o/bare") + " holds no userChrome.css, so velum can't tell"},
      {"o/broken", "could not load manifest: while parsing manifest " + temp("2") + "/velum.yaml"},
      {"o/nameless", "manifest has no name"},
      {"o/badbranch", "while switching to branch \"nope\": exit status "},
      {"o/absent", "exit status 128: "},
  };
  int n = 0;
  for (const auto& c : cases) {
    std::string dir = temp(std::to_string(++n));
    auto r = DownloadRepository(server.Url(c.repo), dir, CacheDir());
    ASSERT_FALSE(r.ok()) << c.repo;
    EXPECT_THAT(r.error().text(), StartsWith(c.error));
    // Whatever was cloned stays in the temporary area.
    if (c.repo != "o/absent") {
      EXPECT_TRUE(PathExists(dir + "/.git")) << c.repo;
    }
  }
}

TEST_F(DownloadRepositoryTest, ValuesThatWouldBeReadAsOptionsAreRefused) {
  TempDir planted;
  std::string marker = planted / "ran";
  server.Commit("o/opt", {{"velum.yaml", "name: opt\ncommit: --orphan=x\n"}});
  auto commit = DownloadRepository(server.Url("o/opt"), temp("c"), CacheDir());
  ASSERT_FALSE(commit.ok());
  EXPECT_EQ(commit.error().text(),
            "while checking out commit \"--orphan=x\": refusing commit \"--orphan=x\": it would be "
            "read as an option");
  auto clone = DownloadRepository("--upload-pack=touch " + marker, temp("u"), CacheDir());
  ASSERT_FALSE(clone.ok());
  EXPECT_THAT(clone.error().text(), StartsWith("refusing repository \"--upload-pack="));
  EXPECT_FALSE(PathExists(marker));
  EXPECT_FALSE(SwitchGitBranch("-c", temp("c")).ok());
}

TEST_F(DownloadRepositoryTest, BranchFromTheRepositorysManifest) {
  server.Commit("o/t", {{"velum.yaml", "name: Themed\nbranch: dev\n"}, {"a.css", "main"}});
  server.Commit("o/t", {{"a.css", "dev"}}, "dev");
  CaptureOutput capture;
  ScopedEnv debug("DEBUG", "1");
  auto r = DownloadRepository(server.Url("o/t"), temp("1"), CacheDir());
  ASSERT_TRUE(r.ok()) << r.error().text();
  EXPECT_EQ(r->DownloadedTo, CacheDir({"themed", "_"}));
  EXPECT_EQ(ReadTextFile(CacheDir({"themed", "_", "a.css"})), "dev");
  EXPECT_FALSE(PathExists(temp("1")));
  std::string out = capture.Stdout();
  EXPECT_THAT(out, HasSubstr("Cloning repo..."));
  EXPECT_THAT(out, HasSubstr("switching to branch \"dev\""));
}

TEST_F(DownloadRepositoryTest, HandedInManifestClonesItsBranch) {
  server.Commit("o/t", {{"velum.yaml", "name: fromrepo\n"}, {"a.css", "main"}});
  server.Commit("o/t", {{"a.css", "dev"}}, "dev");
  Manifest given = DefaultManifest();
  given.ExplicitName = "given";
  given.Branch = "dev";
  given.CurrentVariantName = "_";
  given.DownloadedTo = CacheDir({"given", "_"});
  CaptureOutput capture;
  ScopedEnv debug("DEBUG", "1");
  auto r = DownloadRepository(server.Url("o/t"), temp("1"), CacheDir(), given);
  ASSERT_TRUE(r.ok()) << r.error().text();
  EXPECT_EQ(r->Name(), "given");
  EXPECT_EQ(ReadTextFile(CacheDir({"given", "_", "a.css"})), "dev");
  EXPECT_THAT(capture.Stdout(), ::testing::Not(HasSubstr("switching")));
}

TEST_F(DownloadRepositoryTest, CommitThenTag) {
  std::string one = server.Commit("o/t", {{"a.css", "one"}});
  server.Commit("o/t", {{"a.css", "two"}});
  server.Tag("o/t", "v2");
  server.Commit("o/t", {{"a.css", "three"}});
  server.Commit("o/t", {{"velum.yaml", "name: t\ncommit: " + one + "\ntag: v2\n"}});
  std::string out;
  {
    ScopedEnv debug("DEBUG", "1");
    CaptureOutput capture;
    auto r = DownloadRepository(server.Url("o/t"), temp("1"), CacheDir());
    ASSERT_TRUE(r.ok()) << r.error().text();
    out = capture.Stdout();
  }
  EXPECT_EQ(ReadTextFile(CacheDir({"t", "_", "a.css"})), "two");
  size_t commit = out.find("switching to commit \"" + one + "\"");
  size_t tag = out.find("switching to tag \"v2\"");
  ASSERT_NE(commit, std::string::npos) << out;
  ASSERT_NE(tag, std::string::npos) << out;
  EXPECT_LT(commit, tag);

  // A tag that does not exist ends with git's own words.
  server.Commit("o/u", {{"velum.yaml", "name: u\ntag: v9\n"}});
  auto bad = DownloadRepository(server.Url("o/u"), temp("2"), CacheDir());
  ASSERT_FALSE(bad.ok());
  EXPECT_THAT(bad.error().text(), StartsWith("while checking out tag \"v9\": exit status 1"));
  EXPECT_THAT(bad.error().text(), HasSubstr("tags/v9"));
}

TEST_F(DownloadRepositoryTest, ReplacesAnEarlierClone) {
  server.Commit("o/t", {{"velum.yaml", "name: t\n"}, {"a.css", "first"}});
  ASSERT_TRUE(DownloadRepository(server.Url("o/t"), temp("1"), CacheDir()).ok());
  server.Commit("o/t", {{"a.css", "second"}});
  auto r = DownloadRepository(server.Url("o/t"), temp("2"), CacheDir());
  ASSERT_TRUE(r.ok()) << r.error().text();
  EXPECT_EQ(ReadTextFile(CacheDir({"t", "_", "a.css"})), "second");
}

// A listing is one exchange (the server's advertisement, no ls-refs
// command), and configuration the user gives through the environment still
// applies to it.
TEST_F(DownloadRepositoryTest, ListingIsOneExchangeAndKeepsTheUsersConfiguration) {
  server.Commit("o/t", {{"velum.yaml", "name: t\n"}});
  TempDir trace;
  std::string base = server.Base();
  ScopedEnv count{"GIT_CONFIG_COUNT", "1"};
  ScopedEnv key{"GIT_CONFIG_KEY_0", "url." + base + ".insteadOf"};
  ScopedEnv value{"GIT_CONFIG_VALUE_0", "alias://forge/"};
  ScopedEnv packets{"GIT_TRACE_PACKET", trace / "packets"};
  ProcessResult r = RunGit({"ls-remote", "alias://forge/o/t"});
  ASSERT_TRUE(r.ok()) << r.output;
  EXPECT_THAT(r.output, HasSubstr("refs/heads/"));
  std::string exchange = ReadTextFile(trace / "packets");
  EXPECT_THAT(exchange, HasSubstr("refs/heads/"));
  EXPECT_THAT(exchange, ::testing::Not(HasSubstr("command=ls-refs")));
}

}  // namespace
}  // namespace velum
