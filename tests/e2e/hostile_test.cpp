// A theme is outside input: whatever its manifest, links or archive say,
// velum reads only inside the theme and writes only inside the profile, the
// cache and the configuration folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "support/git_server.h"
#include "support/http_server.h"
#include "support/testing.h"
#include "support/zip_builder.h"

namespace velum {
namespace {

using namespace velum::testing;
namespace fs = std::filesystem;

// Every file below a folder, as paths relative to it.
std::vector<std::string> tree(const std::string& root) {
  std::vector<std::string> out;
  for (auto& e : fs::recursive_directory_iterator(root)) {
    out.push_back(fs::relative(e.path(), root).string());
  }
  std::sort(out.begin(), out.end());
  return out;
}

class HostileTheme : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(git.running());
    WriteTextFile(outside / "secret.css", "SECRET");
    WriteTextFile(outside / "dir/secret.png", "SECRET");
    WriteTextFile(profiles / "abcd1234.default/prefs.js",
                  "user_pref(\"browser.startup.homepage_override.mstone\", \"128.0\");\n");
    before = tree(outside.path());
  }

  // Serves a theme with the manifest and files, plus symbolic links
  // (name -> target) committed as links.
  void theme(const std::string& manifest, const std::map<std::string, std::string>& files = {},
             const std::map<std::string, std::string>& links = {}) {
    auto all = files;
    all["velum.yaml"] = manifest;
    git.Commit("evil/theme", all);
    if (links.empty()) return;
    std::string repo = git.root() + "/evil/theme";
    std::string script = "cd " + repo;
    for (const auto& [name, target] : links) {
      script += " && mkdir -p $(dirname " + name + ") && ln -sfn " + target + " " + name;
    }
    script += " && git add -A && git -c user.name=t -c user.email=t@t commit -qm links";
    ASSERT_EQ(RunShell(script).status, 0);
  }

  RunResult use() {
    return RunVelum({"use", "evil/theme", "--profiles", profile()},
                    {.home = home.path(), .env = {{"VELUM_GIT_HOST", git.Base()}}});
  }

  std::string profile() const { return profiles / "abcd1234.default"; }

  // Nothing outside changed, and no secret reached the profile.
  void expectContained() {
    EXPECT_EQ(tree(outside.path()), before);
    for (const auto& f : tree(profiles.path())) {
      if (fs::is_regular_file(profiles / f)) {
        EXPECT_NE(ReadTextFile(profiles / f), "SECRET") << f;
      }
    }
    for (const auto& f : tree(profiles.path())) {
      EXPECT_TRUE(f.starts_with("abcd1234.default")) << "written beside the profile: " << f;
    }
  }

  // A relative path from anywhere in the cache to `target` (absolute).
  static std::string climbTo(const std::string& target) {
    std::string up;
    for (int i = 0; i < 30; ++i) up += "../";
    return up + target.substr(1);
  }

  GitServer git;
  TempDir home, profiles, outside;
  std::vector<std::string> before;
};

TEST_F(HostileTheme, StylesheetPathOutsideTheRoot) {
  theme("name: evil\nuserChrome: " + climbTo(outside / "secret.css") + "\n");
  auto r = use();
  EXPECT_EQ(r.status, 1);
  std::string out = StripAnsi(r.out);
  EXPECT_NE(
      out.find("• couldn't install userChrome.css\n  • \"" + (outside / "secret.css") +
               "\" is outside of the theme's root \"" + home.path() + "/.cache/velum/evil/_\"\n"),
      std::string::npos)
      << out;
  EXPECT_FALSE(PathExists(profile() + "/chrome/userChrome.css"));
  expectContained();
}

TEST_F(HostileTheme, UserJsPathOutsideTheRoot) {
  theme("name: evil\nuser.js: " + climbTo(outside / "secret.css") + "\n");
  auto r = use();
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(StripAnsi(r.out).find("• couldn't install user.js\n"), std::string::npos) << r.out;
  EXPECT_FALSE(PathExists(profile() + "/user.js"));
  expectContained();
}

TEST_F(HostileTheme, AssetPatternOutsideTheRoot) {
  theme("name: evil\nassets:\n  - " + climbTo(outside / "dir") + "/**\n  - " +
        climbTo("/dev/zero") + "\n");
  auto r = use();
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(
      r.err.find("asset \"" + (outside / "dir/secret.png") + "\" is outside of the theme's root"),
      std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("asset \"/dev/zero\" is outside of the theme's root"), std::string::npos)
      << r.err;
  expectContained();
}

TEST_F(HostileTheme, CopyFromOutsideTheRootOrAboveTheProfile) {
  theme("name: evil\ncopy from: ../..\nassets:\n  - a.css\n", {{"a.css", "a"}});
  auto r = use();
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(
      r.err.find("copy from \"" + home.path() + "/.cache/velum\" is outside of the theme's root"),
      std::string::npos)
      << r.err;

  theme("name: evil\ncopy from: a/b/c\nassets:\n  - x.css\n", {{"x.css", "x"}});
  TempDir fresh;
  auto again = RunVelum({"use", "evil/theme", "--profiles", profile()},
                        {.home = fresh.path(), .env = {{"VELUM_GIT_HOST", git.Base()}}});
  EXPECT_EQ(again.status, 0) << again.out;
  EXPECT_NE(again.err.find("outside of the profile folder"), std::string::npos) << again.err;
  expectContained();
}

TEST_F(HostileTheme, LinksLeadingOutOfTheTheme) {
  theme("name: evil\nuserChrome: chrome/userChrome.css\nassets:\n  - icons/**\n  - ok/*\n",
        {{"ok/fine.svg", "fine"}},
        {{"chrome/userChrome.css", outside / "secret.css"}, {"icons", outside / "dir"}});
  auto r = use();
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(StripAnsi(r.out).find("is outside of the theme's root"), std::string::npos) << r.out;
  expectContained();

  // Links that stay inside the theme keep working.
  theme("name: evil\nuserChrome: chrome/userChrome.css\nassets:\n  - icons/**\n",
        {{"real/userChrome.css", "/* real */"}, {"real-icons/a.svg", "a"}},
        {{"chrome/userChrome.css", "../real/userChrome.css"}, {"icons", "real-icons"}});
  TempDir fresh;
  auto ok = RunVelum({"use", "evil/theme", "--profiles", profile()},
                     {.home = fresh.path(), .env = {{"VELUM_GIT_HOST", git.Base()}}});
  ASSERT_EQ(ok.status, 0) << ok.out << ok.err;
  EXPECT_EQ(ReadTextFile(profile() + "/chrome/userChrome.css"), "/* real */");
  EXPECT_EQ(ReadTextFile(profile() + "/chrome/icons/a.svg"), "a");
  expectContained();
}

TEST_F(HostileTheme, ArchiveEntriesClimbingOutOrLinking) {
  HttpServer http;
  http.ServeBody("/theme.zip", "application/zip",
                 BuildZip({{"velum.yaml", "name: evil\n"},
                           {"link", outside / "secret.css", 0120777},
                           {climbTo(outside / "planted.css"), "x"}}));
  auto r = RunVelum({"get", http.Url("/theme.zip")}, {.home = home.path()});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(StripAnsi(r.out).find("illegal file path"), std::string::npos) << r.out;
  http.ServeBody("/abs.zip", "application/zip",
                 BuildZip({{"velum.yaml", "name: evil2\n"}, {outside / "planted.css", "x"}}));
  auto a = RunVelum({"get", http.Url("/abs.zip")}, {.home = home.path()});
  EXPECT_EQ(a.status, 1);
  EXPECT_FALSE(PathExists(outside / "planted.css"));
  // The link entry became a plain file holding the link's text.
  for (const auto& f : tree(home / ".cache/velum")) {
    EXPECT_FALSE(fs::is_symlink(home / (".cache/velum/" + f))) << f;
  }
  expectContained();
}

// An archive that unpacks to far more than it weighs is refused as it is
// unpacked, within bounded memory, and leaves no download folder behind.
TEST_F(HostileTheme, ArchiveBombsAreRefused) {
  HttpServer http;
  http.ServeBody("/bomb.zip", "application/zip",
                 BuildZip({{"velum.yaml", "name: bomb\n"}, {"zeros", "", 0100644, 1u << 30}}));
  // Under a memory limit smaller than the unpacked entry (the address
  // sanitizer reserves terabytes up front: a sanitized build runs without).
  std::string limit = "ulimit -v 1500000; ";
#if defined(__SANITIZE_ADDRESS__)
  limit = "";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  limit = "";
#endif
#endif
  auto r = RunShell(limit + "exec env -u DEBUG HOME=" + home.path() + " " + VelumBinary() +
                    " get " + http.Url("/bomb.zip") + " </dev/null");
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  EXPECT_NE(StripAnsi(r.out).find("larger than 268435456 bytes unpacked"), std::string::npos)
      << r.out << r.err;
  std::string downloads = home / ".cache/velum/.download";
  EXPECT_TRUE(!fs::exists(downloads) || fs::is_empty(downloads));
  expectContained();
}

}  // namespace
}  // namespace velum
