// Themes on a forge with neither git nor wget (nor bash) on PATH: the local
// HTTP server stands in for github.com and gitlab.com (through the insteadOf
// rules users give git), with the reference advertisement and the zip
// archives a forge serves.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "support/git_server.h"
#include "support/http_server.h"
#include "support/testing.h"
#include "support/velum_terminal.h"
#include "support/zip_builder.h"

namespace velum {
namespace {

using namespace velum::testing;
using ::testing::HasSubstr;
using ::testing::Not;

// The names in a folder (none when it is missing).
std::vector<std::string> ListDirNames(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(folder, ec)) {
    names.push_back(e.path().filename().string());
  }
  return names;
}

class WithoutGitTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(git.running()); }

  // Serves the repository `repo` of the git server as github.com (or
  // gitlab.com) would, in its state now.
  void publish(const std::string& repo,
               HttpServer::ArchiveStyle style = HttpServer::ArchiveStyle::GitHub) {
    std::string forge = style == HttpServer::ArchiveStyle::GitHub ? "/github/" : "/gitlab/";
    http.ServeGitRepository(forge + repo, git.root() + "/" + repo, style);
  }
  std::string profile(const std::string& name) {
    std::string path = profiles / name;
    WriteTextFile(path + "/prefs.js",
                  "user_pref(\"browser.startup.homepage_override.mstone\", \"128.0\");\n");
    return path;
  }
  // A run whose PATH holds no program at all.
  RunOptions run(std::map<std::string, std::string> env = {}) {
    env["PATH"] = noPrograms.path();
    env["no_proxy"] = env["NO_PROXY"] = "127.0.0.1";
    env["GIT_CONFIG_COUNT"] = "2";
    env["GIT_CONFIG_KEY_0"] = "url." + http.Url("/github/") + ".insteadOf";
    env["GIT_CONFIG_VALUE_0"] = "https://github.com/";
    env["GIT_CONFIG_KEY_1"] = "url." + http.Url("/gitlab/") + ".insteadOf";
    env["GIT_CONFIG_VALUE_1"] = "https://gitlab.com/";
    return {.home = home.path(), .env = env};
  }
  std::string cache(const std::string& rel) const { return home / (".cache/velum/" + rel); }
  int requested(const std::string& request) const {
    auto all = http.Requests();
    return static_cast<int>(std::count(all.begin(), all.end(), request));
  }
  std::string commitOf(const std::string& repo, const std::string& ref = "main") {
    std::string id = RunShell("git rev-parse " + ref, git.root() + "/" + repo).out;
    return id.substr(0, id.find('\n'));
  }

  GitServer git;
  HttpServer http;
  TempDir home, profiles, noPrograms;
};

TEST_F(WithoutGitTest, GetUseAndReapply) {
  git.Commit("owner/dusk", {{"velum.yaml", "name: Dusk\nuserChrome: userChrome.css\nassets:\n  - icons/**\n"},
                            {"userChrome.css", "/* one */\n"},
                            {"icons/a.svg", "<svg/>"}});
  publish("owner/dusk");
  std::string first = commitOf("owner/dusk");

  auto got = RunVelum({"get", "owner/dusk"}, run({{"DEBUG", "1"}}));
  ASSERT_EQ(got.status, 0) << got.out;
  std::string root = cache("dusk/_");
  EXPECT_EQ(ReadTextFile(root + "/userChrome.css"), "/* one */\n");
  EXPECT_EQ(ReadTextFile(root + "/icons/a.svg"), "<svg/>");
  EXPECT_FALSE(PathExists(root + "/.velum-archive"));
  EXPECT_FALSE(PathExists(root + "/dusk-" + first));
  // The same record as a clone's: the address and git's own listing.
  std::string listing = RunShell("git -c protocol.version=0 ls-remote .", git.root() + "/owner/dusk").out;
  EXPECT_EQ(ReadTextFile(root + "/.git/velum-origin"), "https://github.com/owner/dusk\n" + listing);
  // One listing (resolving the name and downloading share it), one archive.
  EXPECT_EQ(requested("GET /github/owner/dusk/info/refs?service=git-upload-pack"), 1);
  EXPECT_EQ(requested("GET /github/owner/dusk/archive/" + first + ".zip"), 1);
  EXPECT_TRUE(ListDirNames(cache(".download")).empty());

  std::string p = profile("aaaaaaaa.a");
  auto used = RunVelum({"use", "owner/dusk", "-p", p}, run({{"DEBUG", "1"}}));
  ASSERT_EQ(used.status, 0) << used.out;
  EXPECT_THAT(StripAnsi(used.out),
              HasSubstr("https://github.com/owner/dusk is unchanged since " + root));
  EXPECT_EQ(requested("GET /github/owner/dusk/archive/" + first + ".zip"), 1);
  EXPECT_EQ(ReadTextFile(p + "/chrome/userChrome.css"), "/* one */\n");
  EXPECT_EQ(ReadTextFile(p + "/chrome/icons/a.svg"), "<svg/>");

  // A new commit: reapply fetches it.
  git.Commit("owner/dusk", {{"userChrome.css", "/* two */\n"}});
  publish("owner/dusk");
  auto again = RunVelum({"reapply", "--profiles-dir", profiles.path()}, run());
  ASSERT_EQ(again.status, 0) << again.out;
  EXPECT_EQ(ReadTextFile(p + "/chrome/userChrome.css"), "/* two */\n");
  EXPECT_EQ(requested("GET /github/owner/dusk/archive/" + commitOf("owner/dusk") + ".zip"), 1);
}

// "lepton photon": a catalog-like theme whose variant lives on a branch, and
// a branch address.
TEST_F(WithoutGitTest, BranchesTagsAndVariants) {
  git.Commit("owner/fox", {{"velum.yaml",
                            "name: fox\nuserChrome: userChrome.css\nvariants:\n  photon:\n"
                            "    branch: photon\n"},
                           {"userChrome.css", "/* proton */\n"}});
  git.Commit("owner/fox", {{"userChrome.css", "/* photon */\n"}}, "photon");
  git.Commit("owner/pinned", {{"velum.yaml", "name: pinned\ntag: v1\nuserChrome: userChrome.css\n"},
                              {"userChrome.css", "/* v1 */\n"}});
  git.Tag("owner/pinned", "v1");
  git.Commit("owner/pinned", {{"userChrome.css", "/* later */\n"}});
  git.Commit("owner/Fx-Theme", {{"chrome/userChrome.css", "/* main */\n"}});
  git.Commit("owner/Fx-Theme", {{"chrome/userChrome.css", "/* photon style */\n"}},
             "photon-style");
  for (const char* repo : {"owner/fox", "owner/pinned", "owner/Fx-Theme"}) publish(repo);

  std::string a = profile("aaaaaaaa.a"), b = profile("bbbbbbbb.b"), c = profile("cccccccc.c");
  auto variant = RunVelum({"use", "owner/fox", "photon", "-p", a}, run());
  ASSERT_EQ(variant.status, 0) << variant.out;
  EXPECT_EQ(ReadTextFile(a + "/chrome/userChrome.css"), "/* photon */\n");

  auto tagged = RunVelum({"use", "https://github.com/owner/pinned", "-p", b}, run());
  ASSERT_EQ(tagged.status, 0) << tagged.out;
  EXPECT_EQ(ReadTextFile(b + "/chrome/userChrome.css"), "/* v1 */\n");

  std::string address = "https://github.com/owner/Fx-Theme/tree/photon-style";
  auto branch = RunVelum({"use", address, "-p", c}, run());
  ASSERT_EQ(branch.status, 0) << branch.out;
  EXPECT_EQ(ReadTextFile(c + "/chrome/userChrome.css"), "/* photon style */\n");

  git.Commit("owner/Fx-Theme", {{"chrome/userChrome.css", "/* photon style 2 */\n"}},
             "photon-style");
  publish("owner/Fx-Theme");
  auto again = RunVelum({"reapply", "--profiles-dir", profiles.path()}, run());
  ASSERT_EQ(again.status, 0) << again.out;
  EXPECT_EQ(ReadTextFile(a + "/chrome/userChrome.css"), "/* photon */\n");
  EXPECT_EQ(ReadTextFile(b + "/chrome/userChrome.css"), "/* v1 */\n");
  EXPECT_EQ(ReadTextFile(c + "/chrome/userChrome.css"), "/* photon style 2 */\n");
}

TEST_F(WithoutGitTest, GitLabArchives) {
  git.Commit("group/lab", {{"chrome/userChrome.css", "/* lab */\n"}});
  publish("group/lab", HttpServer::ArchiveStyle::GitLab);
  auto r = RunVelum({"get", "https://gitlab.com/group/lab"}, run());
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(ReadTextFile(cache("lab/_/chrome/userChrome.css")), "/* lab */\n");
  std::string commit = commitOf("group/lab");
  EXPECT_EQ(requested("GET /gitlab/group/lab/-/archive/" + commit + "/lab-" + commit + ".zip"), 1);
}

// Where only git can help, the error says so, names what needs it, and
// nothing is left in the cache.
TEST_F(WithoutGitTest, WhatNeedsGit) {
  git.Commit("o/icons", {{"a.svg", "<svg/>"}});
  git.Commit("o/themed", {{"velum.yaml", "name: themed\n"}, {"userChrome.css", "x"}});
  git.AddSubmodule("o/themed", "vendor/icons", "o/icons");
  publish("o/themed");
  git.Commit("o/elsewhere", {{"userChrome.css", "x"}});
  http.ServeGitRepository("/plain/o/elsewhere", git.root() + "/o/elsewhere");
  struct {
    std::string address, error;
  } cases[] = {
      {"https://github.com/o/themed",
       "the submodule \"vendor/icons\" at " + git.Url("o/icons") +
           " can't be fetched without git: velum fetches archives from GitHub, GitLab, Gitea, "
           "Forgejo and Codeberg only; git is not on PATH"},
      {http.Url("/plain/o/elsewhere"),
       "git is needed for " + http.Url("/plain/o/elsewhere") +
           " (velum fetches archives from GitHub, GitLab, Gitea, Forgejo and Codeberg only), and "
           "git is not on PATH"},
      {git.Url("o/elsewhere"), "git is needed for " + git.Url("o/elsewhere") +
                                   " (it is not an http or https address), and git is not on "
                                   "PATH"},
  };
  for (const auto& c : cases) {
    auto r = RunVelum({"get", c.address}, run());
    EXPECT_EQ(r.status, 1) << c.address;
    std::string flat = StripAnsi(r.out);
    // The report is a staircase of the pieces between ": ".
    EXPECT_THAT(flat, HasSubstr(c.error.substr(0, c.error.find(": ")))) << flat;
    EXPECT_THAT(flat, HasSubstr(c.error.substr(c.error.rfind(": ") + 2))) << flat;
    EXPECT_TRUE(ListDirNames(cache(".download")).empty());
  }
  EXPECT_FALSE(PathExists(cache("themed")));
}

// Submodules come as their forges' archives of the commits the theme's
// repository records (asked of its git-upload-pack), and theirs likewise;
// from a server that filters out the files, or one that sends them too.
class WithoutGitSubmodulesTest : public WithoutGitTest, public ::testing::WithParamInterface<bool> {};
INSTANTIATE_TEST_SUITE_P(Filters, WithoutGitSubmodulesTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Filtered" : "Whole"; });

TEST_P(WithoutGitSubmodulesTest, Fetched) {
  http.OfferFilters(GetParam());
  git.Commit("o/glyphs", {{"g.txt", "glyph\n"}});
  git.Commit("o/icons", {{"a.svg", "<svg>1</svg>"}});
  git.AddSubmodule("o/icons", "glyphs", "o/glyphs", "../glyphs");
  std::string recorded = commitOf("o/icons");
  git.Commit("o/themed", {{"velum.yaml", "name: themed\nuserChrome: userChrome.css\nassets:\n"
                                         "  - vendor/**\n"},
                          {"userChrome.css", "/* themed */\n"}});
  git.AddSubmodule("o/themed", "vendor/icons", "o/icons", "https://github.com/o/icons");
  // Later than the commit the theme records.
  git.Commit("o/icons", {{"a.svg", "<svg>2</svg>"}});
  for (const char* repo : {"o/glyphs", "o/icons", "o/themed"}) publish(repo);

  auto got = RunVelum({"get", "o/themed"}, run({{"DEBUG", "1"}}));
  ASSERT_EQ(got.status, 0) << got.out;
  std::string root = cache("themed/_");
  EXPECT_EQ(ReadTextFile(root + "/vendor/icons/a.svg"), "<svg>1</svg>");
  EXPECT_EQ(ReadTextFile(root + "/vendor/icons/glyphs/g.txt"), "glyph\n");
  EXPECT_FALSE(PathExists(root + "/vendor/icons/.velum-archive"));
  EXPECT_EQ(requested("POST /github/o/themed/git-upload-pack"), 1);
  EXPECT_EQ(requested("POST /github/o/icons/git-upload-pack"), 1);
  EXPECT_EQ(requested("POST /github/o/glyphs/git-upload-pack"), 0);  // it has none
  EXPECT_EQ(requested("GET /github/o/icons/archive/" + recorded + ".zip"), 1);
  EXPECT_EQ(requested("GET /github/o/glyphs/archive/" + commitOf("o/glyphs") + ".zip"), 1);
  // The commit and its two trees, and its three files too (velum.yaml,
  // userChrome.css, .gitmodules) when the server can't leave them out.
  EXPECT_THAT(StripAnsi(got.out),
              HasSubstr(GetParam() ? "received 3 objects" : "received 6 objects"));

  std::string p = profile("aaaaaaaa.a");
  auto used = RunVelum({"use", "o/themed", "-p", p}, run());
  ASSERT_EQ(used.status, 0) << used.out;
  EXPECT_EQ(ReadTextFile(p + "/chrome/vendor/icons/a.svg"), "<svg>1</svg>");
  EXPECT_EQ(ReadTextFile(p + "/chrome/vendor/icons/glyphs/g.txt"), "glyph\n");
}

// A submodule that can't be fetched: the error names it (and its address),
// and nothing is left in the cache.
TEST_F(WithoutGitTest, SubmodulesThatCantBeFetched) {
  git.Commit("o/gone", {{"a.svg", "<svg/>"}});  // never published
  git.Commit("o/lost", {{"velum.yaml", "name: lost\n"}, {"userChrome.css", "x"}});
  git.AddSubmodule("o/lost", "icons", "o/gone", "https://github.com/o/gone");
  git.Commit("o/escape", {{"velum.yaml", "name: escape\n"},
                          {"userChrome.css", "x"},
                          {".gitmodules", "[submodule \"up\"]\n\tpath = ../up\n\turl = ../gone\n"}});
  git.Commit("o/unrecorded", {{"velum.yaml", "name: unrecorded\n"},
                              {"userChrome.css", "x"},
                              {".gitmodules", "[submodule \"x\"]\n\tpath = x\n\turl = ../gone\n"}});
  for (const char* repo : {"o/lost", "o/escape", "o/unrecorded"}) publish(repo);
  struct {
    std::string repo, first, last;  // the first and last pieces of the error
  } cases[] = {
      {"o/lost", "couldn't fetch the submodule \"icons\" from https://github.com/o/gone",
       "server returned 404 Not Found"},
      {"o/escape", "the submodule \"../up\" would be placed outside the theme's folder",
       "the submodule \"../up\" would be placed outside the theme's folder"},
  };
  for (const auto& c : cases) {
    auto r = RunVelum({"get", c.repo}, run());
    EXPECT_EQ(r.status, 1) << c.repo;
    std::string flat = StripAnsi(r.out);
    EXPECT_THAT(flat, HasSubstr(c.first)) << flat;
    EXPECT_THAT(flat, HasSubstr(c.last)) << flat;
    EXPECT_TRUE(ListDirNames(cache(".download")).empty());
    EXPECT_FALSE(PathExists(cache(c.repo.substr(2))));
  }
  // A .gitmodules entry without its submodule is passed over, as git does.
  auto r = RunVelum({"get", "o/unrecorded"}, run());
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_FALSE(PathExists(cache("unrecorded/_/x")));
}

// VELUM_GIT=none does without git even when it is on PATH.
TEST_F(WithoutGitTest, TurnedOffWithGitOnPath) {
  git.Commit("owner/dusk", {{"velum.yaml", "name: Dusk\n"}, {"userChrome.css", "x"}});
  publish("owner/dusk");
  RunOptions options = run({{"VELUM_GIT", "none"}});
  options.env.erase("PATH");
  auto r = RunVelum({"get", "owner/dusk"}, options);
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(requested("GET /github/owner/dusk/archive/" + commitOf("owner/dusk") + ".zip"), 1);
  EXPECT_FALSE(PathExists(cache("dusk/_/.git/config")));
}

// A theme fetched as an archive records the commit and branch it was
// fetched at: in a home kept in git, with git on PATH but turned off,
// status names them (never the home's branch), and sees the remote move.
TEST_F(WithoutGitTest, StatusNamesTheCommitFetchedAsAnArchive) {
  git.Commit("owner/dusk",
             {{"velum.yaml", "name: Dusk\nuserChrome: userChrome.css\n"}, {"userChrome.css", "x"}});
  publish("owner/dusk");
  const std::string first = commitOf("owner/dusk");
  ASSERT_EQ(RunShell("git init -q -b dotfiles . && git -c user.name=u -c user.email=u@x "
                     "commit -q --allow-empty -m home",
                     home.path())
                .status,
            0);
  // The archive carries a repository of its own, on another branch.
  http.ServeBody(
      "/github/owner/dusk/archive/" + first + ".zip", "application/zip",
      BuildZip({{.name = "dusk-x/velum.yaml", .data = "name: Dusk\nuserChrome: userChrome.css\n"},
                {.name = "dusk-x/userChrome.css", .data = "x"},
                {.name = "dusk-x/.git/HEAD", .data = "ref: refs/heads/other\n"},
                {.name = "dusk-x/.git/config", .data = "[core]\n"}}));
  RunOptions options = run({{"VELUM_GIT", "none"}});
  options.env.erase("PATH");
  std::string p = profile("aaaaaaaa.a");
  auto used = RunVelum({"use", "owner/dusk", "-p", p}, options);
  ASSERT_EQ(used.status, 0) << used.out;
  EXPECT_FALSE(PathExists(cache("dusk/_/.git/HEAD")));
  auto st = RunVelum({"status", "--offline", "--profiles-dir", profiles.path()}, options);
  ASSERT_EQ(st.status, 0) << st.out;
  EXPECT_THAT(StripAnsi(st.out), HasSubstr("branch main, commit " + first.substr(0, 12)));
  EXPECT_THAT(StripAnsi(st.out), Not(HasSubstr("dotfiles")));
  EXPECT_THAT(StripAnsi(st.out), Not(HasSubstr("branch other")));

  git.Commit("owner/dusk", {{"userChrome.css", "y"}});
  publish("owner/dusk");
  auto moved = RunVelum({"status", "--profiles-dir", profiles.path()}, run());
  ASSERT_EQ(moved.status, 0) << moved.out;
  EXPECT_THAT(StripAnsi(moved.out), HasSubstr("Behind its remote: branch main is at commit " +
                                              commitOf("owner/dusk").substr(0, 12)));
}

// A theme with a hook, and no bash: the error names the hook, before the
// profile is touched at all.
TEST_F(WithoutGitTest, AHookWithoutBashFailsBeforeAnythingChanges) {
  git.Commit("owner/hooked", {{"velum.yaml",
                               "name: hooked\nuserChrome: userChrome.css\nrun:\n"
                               "  before: echo {{profile_path}}\n"},
                              {"userChrome.css", "/* hooked */\n"}});
  publish("owner/hooked");
  std::string p = profile("aaaaaaaa.a");
  WriteTextFile(p + "/chrome/userChrome.css", "/* mine */\n");
  WriteTextFile(p + "/user.js", "// mine\n");
  auto before = ListDirNames(p);
  auto r = RunVelum({"use", "owner/hooked", "-p", p}, run());
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_THAT(StripAnsi(r.out),
              HasSubstr("• bash is needed to run the hook \"echo {{profile_path}}\", and it is "
                        "not on PATH\n"));
  EXPECT_EQ(ListDirNames(p), before);
  EXPECT_EQ(ReadTextFile(p + "/chrome/userChrome.css"), "/* mine */\n");
  EXPECT_EQ(ReadTextFile(p + "/user.js"), "// mine\n");
  EXPECT_FALSE(PathExists(home / ".config/velum/currently.yaml"));
}

// The archive's download shows on the progress line, on a terminal only, and
// the line is erased at the end.
TEST_F(WithoutGitTest, ProgressOnATerminal) {
  std::map<std::string, std::string> files = {{"velum.yaml", "name: big\nuserChrome: a\n"}};
  for (int i = 0; i < 50; ++i) files["f" + std::to_string(i)] = std::string(4000, 'a' + i % 26);
  git.Commit("owner/big", files);
  publish("owner/big");
  auto onTerminal = RunVelumInTerminal({"get", "owner/big"}, run(), {});
  ASSERT_EQ(onTerminal.status, 0) << onTerminal.output;
  EXPECT_THAT(onTerminal.output, ::testing::ContainsRegex("\r\x1b\\[K\x1b\\[2m  downloading"));
  std::string last = onTerminal.output.substr(onTerminal.output.rfind("\r\x1b[K"));
  EXPECT_THAT(last, Not(HasSubstr("downloading")));

  ASSERT_EQ(RunVelum({"cache", "clear"}, run()).status, 0);
  auto offTerminal = RunVelum({"get", "owner/big"}, run());
  ASSERT_EQ(offTerminal.status, 0) << offTerminal.out;
  EXPECT_THAT(offTerminal.out, Not(HasSubstr("downloading")));
  EXPECT_THAT(offTerminal.out, Not(HasSubstr("\r")));
}

// Lepton from the gallery's copy of its repository (skipped without the
// gallery): its photon variant lives on a branch of its own.
TEST_F(WithoutGitTest, LeptonPhotonFromTheGallery) {
  std::string bundle = SourceDir() + "/../shared/gallery/black7375+Firefox-UI-Fix.bundle";
  if (!PathExists(bundle)) GTEST_SKIP() << "no theme gallery beside the repository";
  std::string repo = "black7375/Firefox-UI-Fix";
  ASSERT_EQ(RunShell("git clone -q --bare '" + bundle + "' '" + git.root() + "/" + repo + "'").status,
            0);
  publish(repo);
  std::string a = profile("aaaaaaaa.a"), b = profile("bbbbbbbb.b");
  auto r = RunVelum({"use", "lepton", "photon", "-a", "--profiles-dir", profiles.path()}, run());
  ASSERT_EQ(r.status, 0) << r.out;
  std::string photon = RunShell("git show photon-style:userChrome.css", git.root() + "/" + repo).out;
  ASSERT_FALSE(photon.empty());
  for (const std::string& p : {a, b}) {
    EXPECT_EQ(ReadTextFile(p + "/chrome/userChrome.css"), photon) << p;
  }
  auto again = RunVelum({"reapply", "--profiles-dir", profiles.path()}, run());
  ASSERT_EQ(again.status, 0) << again.out;
  EXPECT_EQ(ReadTextFile(a + "/chrome/userChrome.css"), photon);
}

// Sweet-Pop from the gallery's copies (skipped without the gallery), its
// uc.css.js submodule recorded as upstream records it; the gallery lacks
// fx-autoconfig, whose .gitmodules entry is then passed over.
TEST_F(WithoutGitTest, SweetPopAndItsSubmoduleFromTheGallery) {
  std::string gallery = SourceDir() + "/../shared/gallery/";
  if (!PathExists(gallery + "PROxZIMA+Sweet-Pop.bundle")) {
    GTEST_SKIP() << "no theme gallery beside the repository";
  }
  std::string theme = git.root() + "/PROxZIMA/Sweet-Pop", uc = git.root() + "/aminomancer/uc.css.js";
  ASSERT_EQ(RunShell("git clone -q --bare '" + gallery + "PROxZIMA+Sweet-Pop.bundle' '" + theme +
                     "' && git clone -q --bare '" + gallery + "aminomancer+uc.css.js.bundle' '" + uc +
                     "'").status,
            0);
  std::string recorded = commitOf("aminomancer/uc.css.js", "HEAD");
  TempDir work;
  RunResult recording = RunShell(
      "set -e; git clone -q '" + theme + "' w && cd w && git update-index --add --cacheinfo "
      "160000," + recorded + ",external/uc.css.js && git -c user.email=t@e -c user.name=t "
      "commit -q -m submodule && git push -q origin HEAD",
      work.path());
  ASSERT_EQ(recording.status, 0) << recording.err;
  publish("PROxZIMA/Sweet-Pop");
  publish("aminomancer/uc.css.js");

  std::string p = profile("aaaaaaaa.a");
  auto r = RunVelum({"use", "sweet-pop", "-p", p}, run());
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(ReadTextFile(p + "/chrome/userChrome.css"),
            RunShell("git show HEAD:userChrome.css", theme).out);
  std::string root = cache("sweet-pop/_");
  EXPECT_EQ(ReadTextFile(root + "/external/uc.css.js/.editorconfig"),
            RunShell("git show HEAD:.editorconfig", uc).out);
  EXPECT_EQ(requested("GET /github/aminomancer/uc.css.js/archive/" + recorded + ".zip"), 1);
  EXPECT_TRUE(ListDirNames(root + "/external/fx-autoconfig").empty());
}

}  // namespace
}  // namespace velum
