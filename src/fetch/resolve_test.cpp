#include "fetch/resolve.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/paths.h"
#include "fetch/kept_listings.h"

#include "support/git_server.h"
#include "support/http_server.h"
#include "support/testing.h"

namespace velum {
namespace {

using namespace velum::testing;
using ::testing::HasSubstr;

TEST(IsValidURL, Cases) {
  struct {
    std::string text;
    bool valid;
  } cases[] = {
      {"https://github.com/owner/repo", true},
      {"http://127.0.0.1:8080/theme.zip", true},
      {"git://127.0.0.1:9418/owner/repo", true},
      {"ftp://files.example.com/x", true},
      {"https://example.com/a%20b", true},
      {"https://example.com/a b", true},
      {"https://example.com/x?q=%zz", true},  // the query is not checked
      {"https://example.com/%zz", false},
      {"https://example.com/x#%z", false},
      {"https://example.com:80x/", false},
      {"https://exa mple.com/", false},
      {"https://", false},
      {"file:///etc/passwd", false},
      {"mailto:someone@example.com", false},
      {"/abs/path", false},
      {"owner/my-repo", false},
      {"example.com/theme", false},
      {"C:\\Users\\me\\theme", false},
      {"https://example.com/a\tb", false},
      {"https://example.com/a\x7f", false},
      {"1http://example.com/", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(isValidURL(c.text), c.valid) << c.text;
}

// A stand-in for git on PATH: records its arguments and GIT_TERMINAL_PROMPT
// in a log, prints "git says" and exits with the given status.
struct FakeGit {
  TempDir dir;
  std::string log = dir / "log";
  explicit FakeGit(int status) {
    WriteTextFile(dir / "bin/git", "#!/bin/sh\necho \"$* prompt=$GIT_TERMINAL_PROMPT\" >> " + log +
                                       "\necho 'git says'\nexit " + std::to_string(status) + "\n");
    chmod((dir / "bin/git").c_str(), 0755);
  }
  std::string bin() const { return dir / "bin"; }
  std::string calls() const { return ReadTextFile(log); }
};

TEST(ResolveURL, WithGitAnswering) {
  struct {
    std::string text;
    int gitStatus;
    std::string address, kind, error, calls;
    bool warns;
    std::string branch;
  } cases[] = {
      // A shorthand is listed once.
      {"owner/repo", 0, "https://git.test/owner/repo", "git", "",
       "ls-remote https://git.test/owner/repo prompt=0\n", false},
      // Real forge names: "-" and "_" in both parts, "." in the repository.
      {"black7375/Firefox-UI-Fix", 0, "https://git.test/black7375/Firefox-UI-Fix", "git", "",
       "ls-remote https://git.test/black7375/Firefox-UI-Fix prompt=0\n", false},
      {"aminomancer/uc.css.js", 0, "https://git.test/aminomancer/uc.css.js", "git", "",
       "ls-remote https://git.test/aminomancer/uc.css.js prompt=0\n", false},
      {"my_org/theme.git", 0, "https://git.test/my_org/theme.git", "git", "",
       "ls-remote https://git.test/my_org/theme.git prompt=0\n", false},
      // Branch addresses: the repository on that branch, without listing.
      {"https://github.com/black7375/Firefox-UI-Fix/tree/photon-style", 0,
       "https://github.com/black7375/Firefox-UI-Fix", "git", "", "", false, "photon-style"},
      {"https://gitlab.test/o/r/-/tree/feature/x/", 0, "https://gitlab.test/o/r", "git", "", "",
       false, "feature/x"},
      {"https://gitea.test/o/r/src/branch/dev", 0, "https://gitea.test/o/r", "git", "", "", false,
       "dev"},
      {"github.com/o/r/tree/esr", 0, "https://github.com/o/r", "git", "", "", false, "esr"},
      {"https://host.test/o/r/blob/main/x.css", 0, "https://host.test/o/r/blob/main/x.css", "git",
       "", "ls-remote https://host.test/o/r/blob/main/x.css prompt=0\n", false},
      {"owner/missing", 128, "", "",
       "https://git.test/owner/missing is not clonable. Make sure it exists",
       "ls-remote https://git.test/owner/missing prompt=0\n", false},
      {"example.com/theme.zip", 128, "https://example.com/theme.zip", "website", "",
       "ls-remote https://example.com/theme.zip prompt=0\n", false},
      {"example.com/%zz", 0, "", "", "\"https://example.com/%zz\" is not a valid URL", "", false},
      {"https://host.test/x/y", 0, "https://host.test/x/y", "git", "",
       "ls-remote https://host.test/x/y prompt=0\n", false},
      // Other failures warn and count as not clonable.
      {"https://host.test/x.zip", 2, "https://host.test/x.zip", "website", "",
       "ls-remote https://host.test/x.zip prompt=0\n", true},
      {"owner/my-repo", 128, "", "",
       "https://git.test/owner/my-repo is not clonable. Make sure it exists",
       "ls-remote https://git.test/owner/my-repo prompt=0\n", false},
      {"owner/my repo", 0, "owner/my repo", "bare", "", "", false},
      {"a.b.c/x", 0, "a.b.c/x", "bare", "", "", false},
      {"nord", 0, "nord", "bare", "", "", false},
  };
  for (const auto& c : cases) {
    FakeGit git(c.gitStatus);
    ScopedEnv path("PATH", git.bin() + ":/usr/bin:/bin");
    ScopedEnv host("VELUM_GIT_HOST", "https://git.test");
    CaptureOutput capture;
    auto r = ResolveURL(c.text);
    std::string out = capture.Stdout();
    if (c.error.empty()) {
      ASSERT_TRUE(r.ok()) << c.text << ": " << r.error().text();
      EXPECT_EQ(r->address, c.address);
      EXPECT_EQ(r->kind, c.kind);
      EXPECT_EQ(r->branch, c.branch) << c.text;
    } else {
      ASSERT_FALSE(r.ok()) << c.text;
      EXPECT_EQ(r.error().text(), c.error);
    }
    EXPECT_EQ(git.calls(), c.calls) << c.text;
    if (c.warns) {
      EXPECT_THAT(out, HasSubstr("could not determine clonability of " + c.address +
                                 ": while running git-ls-remote: exit status 2: git says\n\n\n"));
    } else {
      EXPECT_EQ(out, "") << c.text;
    }
  }
}

TEST(ResolveURL, LocalFolders) {
  TempDir home;
  testing::WriteTextFile(home / "themes/nord/userChrome.css", "");
  testing::WriteTextFile(home / "file", "");
  ScopedEnv env("HOME", home.path());
  ScopedEnv path("PATH", home.path());  // git is never run
  char* cwd = getcwd(nullptr, 0);
  std::string here = cwd;
  free(cwd);
  const std::pair<std::string, std::string> cases[] = {
      {home / "themes/nord", home / "themes/nord"},
      {home / "themes/nord/", home / "themes/nord"},
      {"~/themes/../themes/nord", home / "themes/nord"},
      {".", here},
      {"./src", here + "/src"},
      {"../" + BaseName(here) + "/src", here + "/src"},
  };
  for (const auto& [text, address] : cases) {
    CaptureOutput capture;
    auto r = ResolveURL(text);
    ASSERT_TRUE(r.ok()) << text << ": " << r.error().text();
    EXPECT_EQ(r->kind, "local") << text;
    EXPECT_EQ(r->address, address) << text;
    EXPECT_EQ(capture.Stdout(), "") << text;
  }
  auto file = ResolveURL("~/file");
  ASSERT_FALSE(file.ok());
  EXPECT_EQ(file.error().text(), "\"" + (home / "file") + "\" is not a folder holding a theme");
  auto missing = ResolveURL("./no-such-folder");
  ASSERT_FALSE(missing.ok());
  EXPECT_THAT(missing.error().text(), HasSubstr("no-such-folder\" is not a folder"));
}

// Without git (none on PATH, or VELUM_GIT=none) a repository is told by its
// smart-HTTP endpoint; nothing warns.
TEST(ResolveURL, WithoutGit) {
  ScopedEnv noProxy("no_proxy", "127.0.0.1");
  GitServer repos;
  ASSERT_TRUE(repos.running());
  repos.Commit("owner/theme", {{"userChrome.css", ""}});
  HttpServer http;
  http.ServeGitRepository("/owner/theme", repos.root() + "/owner/theme");
  http.ServeBody("/theme.zip", "application/zip", "PK");
  TempDir empty;
  for (const auto& [variable, value] :
       std::vector<std::pair<std::string, std::string>>{{"PATH", empty.path()},
                                                        {"VELUM_GIT", "none"}}) {
    ScopedEnv off(variable, value);
    ScopedEnv host("VELUM_GIT_HOST", http.Url("/"));
    // Each pass resolves as a run of its own.
    ForgetKeptListings();
    CaptureOutput capture;
    auto theme = ResolveURL("owner/theme");
    ASSERT_TRUE(theme.ok()) << theme.error().text();
    EXPECT_EQ(theme->address, http.Url("/owner/theme"));
    EXPECT_EQ(theme->kind, "git");
    auto missing = ResolveURL("owner/repo");
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().text(),
              http.Url("/owner/repo") + " is not clonable. Make sure it exists");
    auto zip = ResolveURL(http.Url("/theme.zip"));
    ASSERT_TRUE(zip.ok());
    EXPECT_EQ(zip->kind, "website");
    auto bare = ResolveURL("nord");
    ASSERT_TRUE(bare.ok());
    EXPECT_EQ(bare->kind, "bare");
    EXPECT_EQ(capture.Stdout(), "") << variable;
  }
  // Addresses only git can reach.
  ScopedEnv off("VELUM_GIT", "none");
  ScopedEnv host("VELUM_GIT_HOST", repos.Base());
  auto daemon = ResolveURL("owner/theme");
  ASSERT_FALSE(daemon.ok());
  EXPECT_EQ(daemon.error().text(),
            "git is needed for " + repos.Url("owner/theme") +
                " (it is not an http or https address), and VELUM_GIT=none turns git off");
  auto requests = http.Requests();
  EXPECT_EQ(std::count(requests.begin(), requests.end(),
                       "GET /owner/theme/info/refs?service=git-upload-pack"),
            2);
}

TEST(ResolveURL, AgainstGitDaemon) {
  GitServer server;
  ASSERT_TRUE(server.running());
  server.Commit("owner/theme", {{"velum.yaml", "name: t\n"}});
  ScopedEnv host("VELUM_GIT_HOST", server.Base());
  auto r = ResolveURL("owner/theme");
  ASSERT_TRUE(r.ok()) << r.error().text();
  EXPECT_EQ(r->address, server.Url("owner/theme"));
  EXPECT_EQ(r->kind, "git");
  // A full URL comes back exactly as typed.
  auto full = ResolveURL(server.Url("owner/theme"));
  ASSERT_TRUE(full.ok());
  EXPECT_EQ(full->address, server.Url("owner/theme"));
  EXPECT_EQ(full->kind, "git");
  CaptureOutput capture;
  auto missing = ResolveURL("owner/nothing");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().text(),
            server.Url("owner/nothing") + " is not clonable. Make sure it exists");
  EXPECT_EQ(capture.Stdout(), "");
}

}  // namespace
}  // namespace velum
