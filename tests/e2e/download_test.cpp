// Downloads through the binary: clones without history blobs, submodules,
// refreshing an unchanged theme, progress on a terminal, servers that never
// answer, and no temporary folders left behind.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "support/git_server.h"
#include "support/http_server.h"
#include "support/stalled_server.h"
#include "support/testing.h"
#include "support/velum_terminal.h"

namespace velum {
namespace {

using namespace velum::testing;
using ::testing::HasSubstr;
using ::testing::Not;
using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

class DownloadTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(git.running()); }

  RunOptions options(std::map<std::string, std::string> env = {}) {
    env["VELUM_GIT_HOST"] = git.Base();
    env["no_proxy"] = env["NO_PROXY"] = "127.0.0.1";
    return {.home = home.path(), .env = env};
  }
  RunResult get(const std::string& ref, std::map<std::string, std::string> env = {}) {
    return RunVelum({"get", ref}, options(env));
  }
  std::string cache(const std::string& rel) const { return home / (".cache/velum/" + rel); }
  // The entries of the cache's temporary area.
  std::vector<std::string> pending() const {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(cache(".download"), ec)) {
      names.push_back(e.path().filename().string());
    }
    return names;
  }
  void catalogEntry(const std::string& name, const std::string& address) {
    WriteTextFile(home / (".config/velum/themes/" + name + ".yaml"),
                  "name: " + name + "\ndownload: " + address + "\n");
  }

  TempDir home;
  GitServer git;
};

// A manifest that asks for a tag, branch or commit gets the history, without
// the blobs of older commits.
TEST_F(DownloadTest, ClonesWithoutHistoryBlobsAndCheckoutsStillWork) {
  std::string first = git.Commit("o/dusk", {{"velum.yaml", "name: dusk\n"}, {"a.css", "one"}});
  git.Tag("o/dusk", "v1");
  git.Commit("o/dusk", {{"a.css", "two"}});
  git.Commit("o/dusk", {{"velum.yaml", "name: dusk\ntag: v1\n"}});
  auto r = get("o/dusk");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(ReadTextFile(cache("dusk/_/a.css")), "one");
  EXPECT_EQ(RunShell("git config remote.origin.partialclonefilter", cache("dusk/_")).out,
            "blob:none\n");
  EXPECT_TRUE(pending().empty());
}

TEST_F(DownloadTest, ASubmodulesFilesAreFetched) {
  git.Commit("o/icons", {{"set/a.svg", "<svg a/>"}});
  git.Commit("o/themed", {{"velum.yaml", "name: themed\n"}, {"userChrome.css", "x"}});
  git.AddSubmodule("o/themed", "vendor/icons", "o/icons");
  auto r = get("o/themed");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(ReadTextFile(cache("themed/_/vendor/icons/set/a.svg")), "<svg a/>");
  // Nothing asked for another commit: only the latest one was fetched.
  EXPECT_EQ(RunShell("git rev-parse --is-shallow-repository", cache("themed/_")).out, "true\n");
}

TEST_F(DownloadTest, AnUnchangedThemeIsNotFetchedAgainAChangedOneIs) {
  git.Commit("o/dusk", {{"velum.yaml", "name: dusk\n"}, {"a.css", "one"}});
  ASSERT_EQ(get("o/dusk").status, 0);
  auto same = get("o/dusk", {{"DEBUG", "1"}});
  EXPECT_EQ(same.status, 0) << same.out;
  EXPECT_THAT(StripAnsi(same.out),
              HasSubstr("[ DEBUG ] " + git.Url("o/dusk") + " is unchanged since " +
                        cache("dusk/_") + " was fetched\n"));
  EXPECT_THAT(same.out, Not(HasSubstr("Cloning repo")));

  git.Commit("o/dusk", {{"a.css", "two"}});
  auto changed = get("o/dusk", {{"DEBUG", "1"}});
  EXPECT_EQ(changed.status, 0) << changed.out;
  EXPECT_THAT(changed.out, HasSubstr("Cloning repo"));
  EXPECT_EQ(ReadTextFile(cache("dusk/_/a.css")), "two");
  EXPECT_TRUE(pending().empty());
}

TEST_F(DownloadTest, ProgressShowsOnATerminalOnly) {
  std::map<std::string, std::string> files = {{"velum.yaml", "name: big\n"}};
  for (int i = 0; i < 50; ++i) files["f" + std::to_string(i)] = std::string(1000, 'a' + i % 26);
  git.Commit("o/big", files);
  auto onTerminal = RunVelumInTerminal({"get", "o/big"}, options(), {});
  ASSERT_EQ(onTerminal.status, 0) << onTerminal.output;
  // Drawn over itself under the step (at most ten times a second, so which
  // report shows depends on timing) and erased at the end.
  EXPECT_THAT(onTerminal.output, ::testing::ContainsRegex("\r\x1b\\[K\x1b\\[2m  [a-z]+ objects"));
  EXPECT_THAT(onTerminal.output, HasSubstr("\r\x1b[K"));
  std::string last = onTerminal.output.substr(onTerminal.output.rfind("\r\x1b[K"));
  EXPECT_THAT(last, Not(HasSubstr("objects")));

  ASSERT_EQ(RunVelum({"cache", "clear"}, options()).status, 0);
  auto offTerminal = get("o/big");
  ASSERT_EQ(offTerminal.status, 0);
  EXPECT_THAT(offTerminal.out, Not(HasSubstr("objects")));
  EXPECT_THAT(offTerminal.out, Not(HasSubstr("\r")));
}

TEST_F(DownloadTest, AServerThatNeverAnswersFailsWithinTheLimit) {
  StalledServer stalled;
  catalogEntry("stuck", "git://" + stalled.HostPort() + "/o/stuck");
  auto start = Clock::now();
  auto r = RunVelumInTerminal(
      {"get", "stuck"}, options({{"VELUM_CONNECT_TIMEOUT", "3"}, {"VELUM_WAITING_NOTICE", "1"}}),
      {});
  double took = secondsSince(start);
  EXPECT_LT(took, 12.0);
  EXPECT_GE(took, 2.5);
  std::string out = StripAnsi(r.output);
  EXPECT_THAT(out, HasSubstr("waiting for 127.0.0.1…"));
  EXPECT_THAT(out, HasSubstr("no answer from 127.0.0.1 within 3 s"));
  EXPECT_GE(stalled.Accepted(), 1);
  EXPECT_TRUE(pending().empty());

}

// Typed addresses are listed first to tell a repository from a zip archive. A
// server that accepts and never answers that listing is the error, named as
// it is; the address is not tried again as a zip archive, which would wait as
// long again.
TEST_F(DownloadTest, AServerThatNeverAnswersTheListingIsTheError) {
  // With git (over git:// and HTTP), and without it (over HTTP).
  for (const auto& [scheme, gitOff] :
       std::vector<std::pair<std::string, bool>>{{"git", false}, {"http", false}, {"http", true}}) {
    StalledServer stalled;
    std::string address = scheme + "://" + stalled.HostPort() + "/o/stuck";
    std::map<std::string, std::string> env = {{"VELUM_CONNECT_TIMEOUT", "2"},
                                              {"VELUM_STALL_TIMEOUT", "2"}};
    if (gitOff) env["VELUM_GIT"] = "none";
    auto r = get(address, env);
    std::string out = StripAnsi(r.out);
    EXPECT_EQ(r.status, 1) << out;
    EXPECT_THAT(out, HasSubstr("• while resolving name " + address + "\n"
                               "  • no answer from 127.0.0.1 within 2 s\n"));
    EXPECT_THAT(out, Not(HasSubstr("could not determine clonability")));
    EXPECT_THAT(out, Not(HasSubstr("zip")));
    EXPECT_THAT(out, Not(HasSubstr("libcurl")));
    EXPECT_EQ(stalled.Accepted(), 1) << scheme << gitOff;
    EXPECT_TRUE(pending().empty());
  }
}

// Ctrl-C while a typed address is listed ends the run there: no warning, no
// second look at the address as a zip archive.
TEST_F(DownloadTest, CtrlCWhileResolvingEndsTheRun) {
  for (bool gitOff : {false, true}) {
    StalledServer stalled;
    std::string address = "http://" + stalled.HostPort() + "/o/stuck";
    std::map<std::string, std::string> env = {{"VELUM_WAITING_NOTICE", "1"}};
    if (gitOff) env["VELUM_GIT"] = "none";
    auto start = Clock::now();
    // The notice shows once the listing has waited a second: the interrupt
    // comes during it.
    auto r = RunVelumInTerminal({"get", address}, options(env),
                                {{"waiting for 127.0.0.1…", kKeyCtrlC}});
    ASSERT_FALSE(r.stalled) << r.output;
    EXPECT_EQ(r.status, 128 + SIGINT) << r.output;
    // Far below the limits (30 s to connect, 60 s of silence) a second look
    // would wait for.
    EXPECT_LT(secondsSince(start), 20.0);
    std::string out = StripAnsi(r.output);
    EXPECT_THAT(out, Not(HasSubstr("could not determine clonability")));
    EXPECT_THAT(out, Not(HasSubstr("Downloading the theme")));
    EXPECT_THAT(out, Not(HasSubstr("Woops")));
    EXPECT_EQ(stalled.Accepted(), 1) << gitOff;
    EXPECT_TRUE(pending().empty());
  }
}

TEST_F(DownloadTest, FailedDownloadsLeaveNoTemporaryFolder) {
  HttpServer http;
  http.ServeBody("/broken.zip", "application/zip", "this is no zip archive");
  catalogEntry("gone", git.Url("o/gone"));
  auto clone = get("gone");
  EXPECT_EQ(clone.status, 1);
  EXPECT_TRUE(pending().empty());
  auto zip = get(http.Url("/broken.zip"));
  EXPECT_EQ(zip.status, 1);
  EXPECT_THAT(zip.out, HasSubstr("while unzipping"));
  EXPECT_TRUE(pending().empty());

  // DEBUG keeps it, and says where.
  auto kept = get(http.Url("/broken.zip"), {{"DEBUG", "1"}});
  auto left = pending();
  ASSERT_EQ(left.size(), 1u);
  EXPECT_THAT(StripAnsi(kept.out),
              HasSubstr("keeping the failed download at " + cache(".download/" + left[0])));
}

TEST_F(DownloadTest, AnInterruptedCloneLeavesNoTemporaryFolder) {
  StalledServer stalled;
  catalogEntry("stuck", "git://" + stalled.HostPort() + "/o/stuck");
  pid_t pid = StartVelum({"get", "stuck"}, options());
  ASSERT_GT(pid, 0);
  // Once git has connected, the clone is under way.
  auto start = Clock::now();
  while (stalled.Accepted() == 0 && secondsSince(start) < 20) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_FALSE(pending().empty());
  kill(pid, SIGINT);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_LT(secondsSince(start), 15.0);
  // Ended by the interrupt, or exited as a shell reports one.
  EXPECT_TRUE((WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) ||
              (WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGINT))
      << status;
  EXPECT_TRUE(pending().empty());
}

}  // namespace
}  // namespace velum
