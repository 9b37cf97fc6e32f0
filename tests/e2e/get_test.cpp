// The get command through the binary, against a local git daemon and a local
// HTTP server.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <sstream>

#include "support/git_server.h"
#include "support/http_server.h"
#include "support/testing.h"
#include "support/zip_builder.h"

namespace velum {
namespace {

using namespace velum::testing;
using ::testing::HasSubstr;

// The output without its colour sequences.
std::string plain(const std::string& out) {
  static const std::regex sgr("\x1b\\[[0-9;]*m");
  return std::regex_replace(out, sgr, "");
}

const std::string kSteps = "• Resolving the theme's name\n• Downloading the theme\n";

std::string downloaded(const std::string& name, const std::string& path) {
  return "✓ Downloaded " + name + " (to " + path + ")\n";
}

// The error report: a heading, then one bullet per message of the error's
// chain, each a level deeper.
std::string report(const std::vector<std::string>& messages) {
  std::string out = "\nWoops! An error occured:\n\n";
  for (size_t level = 0; level < messages.size(); ++level) {
    out += std::string(2 * level, ' ') + "• " + messages[level] + "\n";
  }
  return out;
}

// The output with the error report's wrapped lines joined to the line they
// continue.
std::string unwrapped(const std::string& out) {
  std::string joined;
  std::stringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    size_t text = line.find_first_not_of(' ');
    bool continues =
        text != std::string::npos && text > 0 && line.compare(text, 3, "•") != 0 && !joined.empty();
    if (continues) {
      joined.back() = ' ';
      joined += line.substr(text) + "\n";
    } else {
      joined += line + "\n";
    }
  }
  return joined;
}

// The names in the cache's temporary area.
std::vector<std::string> pending(const std::string& home) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(home + "/.cache/velum/.download", ec)) {
    names.push_back(e.path().filename().string());
  }
  return names;
}

// Lines of `out` in order, each found after the previous one.
void expectInOrder(const std::string& out, const std::vector<std::string>& lines) {
  size_t at = 0;
  for (const auto& line : lines) {
    size_t found = out.find(line, at);
    ASSERT_NE(found, std::string::npos) << "missing (in order): " << line << "\n" << out;
    at = found + line.size();
  }
}

class GetTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(git.running()); }

  RunResult get(const std::string& ref, std::map<std::string, std::string> env = {}) {
    env["VELUM_GIT_HOST"] = git.Base();
    env["no_proxy"] = env["NO_PROXY"] = "127.0.0.1";
    // In colour, as on a terminal: the lines' markup is part of what is checked.
    return RunVelum({"get", ref, "--color=always"}, {.home = home.path(), .env = env});
  }
  std::string cache(const std::string& rel) const { return home / (".cache/velum/" + rel); }

  TempDir home;
  GitServer git;
  HttpServer http;
};

TEST_F(GetTest, Shorthand) {
  git.Commit("owner/dusk", {{"velum.yaml", "name: Dusk\n"}, {"userChrome.css", "one"}});
  auto r = get("owner/dusk");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out,
            "\x1b[34m•\x1b[0m Resolving the theme's name\n"
            "\x1b[34m•\x1b[0m Downloading the theme\n"
            "\x1b[34m✓\x1b[0m Downloaded \x1b[34m\x1b[1mdusk\x1b[0m \x1b[2m(to " +
                cache("dusk/_") + ")\x1b[0m\n");
  EXPECT_EQ(ReadTextFile(cache("dusk/_/userChrome.css")), "one");
  EXPECT_TRUE(PathExists(cache("dusk/_/.git")));
  EXPECT_TRUE(pending(home.path()).empty());
}

TEST_F(GetTest, ShorthandAgainReplacesTheCachedCopy) {
  git.Commit("owner/dusk", {{"velum.yaml", "name: Dusk\n"}, {"userChrome.css", "one"}});
  ASSERT_EQ(plain(get("owner/dusk").out), kSteps + downloaded("dusk", cache("dusk/_")));
  git.Commit("owner/dusk", {{"userChrome.css", "two"}});
  // A fresh clone replaces the folder: nothing of the earlier one is left.
  WriteTextFile(cache("dusk/_/left-over.css"), "old");
  auto r = get("owner/dusk");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(plain(r.out), kSteps + downloaded("dusk", cache("dusk/_")));
  EXPECT_EQ(ReadTextFile(cache("dusk/_/userChrome.css")), "two");
  EXPECT_FALSE(PathExists(cache("dusk/_/left-over.css")));
  EXPECT_TRUE(pending(home.path()).empty());
}

// A typed address is one exchange with the server: the clone, with no
// listing before it; fetched again with nothing moved, the listing alone;
// once the branch moved, the listing and the clone.
TEST_F(GetTest, AnAddressIsOneExchangeWithTheServer) {
  git.Commit("owner/dusk", {{"velum.yaml", "name: Dusk\n"}, {"userChrome.css", "one"}});
  for (const std::string& ref : {std::string("owner/dusk"), git.Url("owner/dusk")}) {
    SCOPED_TRACE(ref);
    std::filesystem::remove_all(home / ".cache/velum");
    const int before = git.Exchanges("owner/dusk");
    ASSERT_EQ(plain(get(ref).out), kSteps + downloaded("dusk", cache("dusk/_")));
    EXPECT_EQ(git.Exchanges("owner/dusk") - before, 1);
    ASSERT_EQ(plain(get(ref).out), kSteps + downloaded("dusk", cache("dusk/_")));
    EXPECT_EQ(git.Exchanges("owner/dusk") - before, 2);
    EXPECT_EQ(ReadTextFile(cache("dusk/_/userChrome.css")), "one");
  }
  const int before = git.Exchanges("owner/dusk");
  git.Commit("owner/dusk", {{"userChrome.css", "two"}});
  ASSERT_EQ(plain(get("owner/dusk").out), kSteps + downloaded("dusk", cache("dusk/_")));
  EXPECT_EQ(git.Exchanges("owner/dusk") - before, 2);
  EXPECT_EQ(ReadTextFile(cache("dusk/_/userChrome.css")), "two");
  EXPECT_TRUE(pending(home.path()).empty());
}

TEST_F(GetTest, ResolutionFailures) {
  struct {
    std::string ref;
    std::vector<std::string> error;
  } cases[] = {
      {"owner/missing",
       {"while resolving name owner/missing",
        git.Url("owner/missing") + " is not clonable. Make sure it exists"}},
      {"example.com/%zz",
       {"while resolving name example.com/%zz", "\"https://example.com/%zz\" is not a valid URL"}},
  };
  for (const auto& c : cases) {
    auto r = get(c.ref);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(unwrapped(plain(r.out)), "• Resolving the theme's name\n" + report(c.error)) << c.ref;
  }
  EXPECT_FALSE(PathExists(cache(".download")));
}

TEST_F(GetTest, BranchCommitAndTagFromTheRepositorysManifest) {
  std::string first = git.Commit("owner/dusk", {{"userChrome.css", "main"}});
  git.Commit("owner/dusk", {{"userChrome.css", "dev one"}}, "dev");
  git.Commit("owner/dusk", {{"userChrome.css", "dev two"}}, "dev");
  git.Tag("owner/dusk", "v2", "dev");
  git.Commit("owner/dusk", {{"userChrome.css", "dev three"}}, "dev");
  git.Commit("owner/dusk",
             {{"velum.yaml", "name: dusk\nbranch: dev\ncommit: " + first + "\ntag: v2\n"}});
  auto r = get("owner/dusk", {{"DEBUG", "1"}});
  expectInOrder(plain(r.out), {"[ DEBUG ] typ is git\n", "[ DEBUG ] Cloning repo...\n",
                               "[ DEBUG ] switching to branch \"dev\"\n",
                               "[ DEBUG ] switching to commit \"" + first + "\"\n",
                               "[ DEBUG ] switching to tag \"v2\"\n", "[  LOG  ] Downloaded dusk"});
  // The tag comes last, so the tree is the tag's.
  EXPECT_EQ(ReadTextFile(cache("dusk/_/userChrome.css")), "dev two");
}

TEST_F(GetTest, CatalogNameAndItsCache) {
  git.Commit("owner/nord", {{"velum.yaml", "name: fromrepo\n"}, {"userChrome.css", "main"}});
  git.Commit("owner/nord", {{"userChrome.css", "dev"}}, "dev");
  std::string address = git.Url("owner/nord");
  WriteTextFile(home / ".config/velum/themes/Nord.yaml",
                "name: Nord Theme\ndownload: " + address + "\nbranch: dev\n");
  std::string root = cache("nord theme/_");

  auto first = get("nord");
  EXPECT_EQ(first.status, 0);
  EXPECT_EQ(plain(first.out), kSteps + downloaded("nord theme", root));
  // The entry's branch, and the entry (not the repository's manifest) names the theme.
  EXPECT_EQ(ReadTextFile(root + "/userChrome.css"), "dev");
  EXPECT_FALSE(PathExists(cache("fromrepo")));

  // The entry's theme is in the cache: it is used as it is, not downloaded again.
  git.Commit("owner/nord", {{"userChrome.css", "newer"}}, "dev");
  WriteTextFile(root + "/kept.css", "kept");
  auto again = get("_Nord_");
  EXPECT_EQ(again.status, 0);
  EXPECT_EQ(plain(again.out), kSteps + downloaded("nord theme", root));
  EXPECT_EQ(ReadTextFile(root + "/userChrome.css"), "dev");
  EXPECT_EQ(ReadTextFile(root + "/kept.css"), "kept");
  EXPECT_EQ(plain(get("nord").out), kSteps + downloaded("nord theme", root));
  // No run left a temporary download folder behind.
  EXPECT_TRUE(pending(home.path()).empty());
}

TEST_F(GetTest, CatalogMisses) {
  WriteTextFile(home / ".config/velum/themes/nord.yaml",
                "download: " + git.Url("owner/nord") + "\n");
  struct {
    std::string ref, error;
  } cases[] = {
      {"nordd", "theme \"nordd\" not found. did you mean nord?"},
      {"solarized", "theme \"solarized\" not found"},
      // A space is no forge name character: not a shorthand, so a catalog name.
      {"owner/my theme", "theme \"owner/my theme\" not found"},
  };
  for (const auto& c : cases) {
    auto r = get(c.ref);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(unwrapped(plain(r.out)), kSteps + report({c.error})) << c.ref;
  }
  // The entry's repository does not exist.
  auto r = get("nord");
  EXPECT_THAT(plain(r.out), HasSubstr("• from catalog\n  • couldn't use the repository " +
                                      git.Url("owner/nord") + "\n    • exit status 128: "));
}

TEST_F(GetTest, ZipArchive) {
  http.ServeBody("/v1/theme.zip", "application/zip",
                 BuildZip({{"pack/", ""},
                           {"pack/velum.yaml", "name: Zipped\n"},
                           {"pack/userChrome.css", "zipped"},
                           {"second/velum.yaml", "name: second\n"}}));
  http.Redirect("/latest", "/v1/theme.zip", 302);
  std::string url = http.Url("/latest");
  std::string root = cache("zipped/_");

  auto r = get(url, {{"DEBUG", "1"}});
  std::string out = plain(r.out);
  std::smatch tmp;
  ASSERT_TRUE(std::regex_search(out, tmp, std::regex("theme.zip to (\\S+)\n"))) << out;
  std::string temp = tmp[1];
  EXPECT_EQ(temp.rfind(cache(".download/"), 0), 0u) << temp;
  expectInOrder(out, {"[ DEBUG ] typ is website\n",
                      "[ DEBUG ] Downloading " + url + " to " + temp + "/theme.zip\n",
                      "[ DEBUG ] Unzipping " + temp + "/theme.zip to " + temp + "\n",
                      "[  LOG  ] Downloaded zipped (to " + root + ")\n"});
  // The first manifest of the archive counts; the theme root is the archive's top.
  EXPECT_EQ(ReadTextFile(root + "/pack/userChrome.css"), "zipped");
  EXPECT_TRUE(PathExists(root + "/theme.zip"));
  EXPECT_TRUE(PathExists(root + "/second/velum.yaml"));
  // The HEAD request followed the redirect; so did the download of the address as typed.
  auto requests = http.Requests();
  expectInOrder(::testing::PrintToString(requests),
                {"HEAD /latest", "HEAD /v1/theme.zip", "GET /latest", "GET /v1/theme.zip"});

  // Again: the fresh download replaces the cached one.
  http.ServeBody("/v1/theme.zip", "application/zip",
                 BuildZip({{"velum.yaml", "name: Zipped\n"}, {"userChrome.css", "newer"}}));
  auto again = get(url);
  EXPECT_EQ(plain(again.out), kSteps + downloaded("zipped", root));
  EXPECT_EQ(ReadTextFile(root + "/userChrome.css"), "newer");
  EXPECT_FALSE(PathExists(root + "/pack"));
  EXPECT_TRUE(pending(home.path()).empty());
}

TEST_F(GetTest, ZipFailures) {
  std::string zip = BuildZip({{"velum.yaml", "name: z\n"}});
  http.ServeBody("/missing.zip", "text/plain", "nope", 404);
  http.Serve("/gone.zip", {.status = 410, .reason = "", .headers = {}, .body = ""});
  http.ServeBody("/param.zip", "application/zip; charset=binary", zip);
  http.ServeBody("/caps.zip", "Application/Zip", zip);
  http.ServeBody("/untyped.zip", std::nullopt, zip);
  http.ServeBody("/climb.zip", "application/zip",
                 BuildZip({{"velum.yaml", "name: z\n"}, {"../../evil.txt", "x"}}));
  http.ServeBody("/empty.zip", "application/zip", BuildZip({{"readme.txt", "no manifest"}}));
  http.ServeBody("/nameless.zip", "application/zip", BuildZip({{"velum.yaml", "by: someone\n"}}));
  struct {
    std::string path;
    std::vector<std::string> error;  // the messages under "couldn't use the zip file at URL"
    bool downloads;
  } cases[] = {
      {"/missing.zip", {"couldn't check remote file: server returned 404 Not Found"}, false},
      {"/gone.zip", {"couldn't check remote file: server returned 410 Gone"}, false},
      {"/param.zip",
       {"expected a zip file (application/zip), got a application/zip; charset=binary"},
       false},
      {"/caps.zip", {"expected a zip file (application/zip), got a Application/Zip"}, false},
      {"/untyped.zip", {"expected a zip file (application/zip), got a"}, false},
      {"/climb.zip", {"while unzipping TEMP/theme.zip", "CACHE/evil.txt: illegal file path"}, true},
      {"/empty.zip", {"downloaded zip file has no manifest file (velum.yaml)"}, true},
      {"/nameless.zip", {"manifest has no name"}, true},
  };
  for (const auto& c : cases) {
    TempDir caseHome;
    std::string url = http.Url(c.path);
    auto r = RunVelum(
        {"get", url},
        {.home = caseHome.path(), .env = {{"no_proxy", "127.0.0.1"}, {"NO_PROXY", "127.0.0.1"}}});
    std::string cacheDir = caseHome / ".cache/velum";
    // The failed download's temporary folder is gone; the error still names it.
    EXPECT_TRUE(pending(caseHome.path()).empty()) << c.path;
    std::vector<std::string> error = {"couldn't use the zip file at " + url};
    for (std::string message : c.error) {
      if (size_t at = message.find("TEMP"); at != std::string::npos) {
        std::smatch temp;
        std::string out = plain(r.out);
        ASSERT_TRUE(std::regex_search(out, temp, std::regex("/\\.download/([0-9]+)/theme.zip")))
            << out;
        message.replace(at, 4, cacheDir + "/.download/" + temp[1].str());
      }
      if (size_t at = message.find("CACHE"); at != std::string::npos) {
        message.replace(at, 5, cacheDir);
      }
      error.push_back(message);
    }
    EXPECT_EQ(unwrapped(plain(r.out)), kSteps + report(error)) << c.path;
    auto requests = http.Requests();
    bool fetched = std::find(requests.begin(), requests.end(), "GET " + c.path) != requests.end();
    EXPECT_EQ(fetched, c.downloads) << c.path;
    EXPECT_FALSE(PathExists(cacheDir + "/evil.txt"));
  }
}

// Zip archives come over HTTP from velum itself: neither wget nor git is
// needed.
TEST_F(GetTest, WithoutWgetOrGit) {
  http.ServeBody("/theme.zip", "application/zip",
                 BuildZip({{"velum.yaml", "name: z\n"}, {"userChrome.css", "zipped"}}));
  TempDir bin;
  auto r = get(http.Url("/theme.zip"), {{"PATH", bin.path()}});
  EXPECT_EQ(plain(r.out), kSteps + downloaded("z", cache("z/_")));
  EXPECT_EQ(ReadTextFile(cache("z/_/userChrome.css")), "zipped");
  // Told from a repository by its smart-HTTP endpoint, as git would.
  auto requests = http.Requests();
  EXPECT_EQ(requests.front(), "GET /theme.zip/info/refs?service=git-upload-pack");
}

// A download larger than a theme may be is stopped, and nothing is kept.
TEST_F(GetTest, ZipLargerThanAllowed) {
  http.ServeBody("/huge.zip", "application/zip", std::string(2048, 'x'));
  auto r = get(http.Url("/huge.zip"), {{"VELUM_MAX_DOWNLOAD", "1024"}});
  EXPECT_EQ(unwrapped(plain(r.out)),
            kSteps + report({"couldn't use the zip file at " + http.Url("/huge.zip"),
                             "couldn't download zip file", "GET " + http.Url("/huge.zip"),
                             "127.0.0.1 sent more than 1.0 KiB"}));
  EXPECT_TRUE(pending(home.path()).empty());
}

}  // namespace
}  // namespace velum
