// Hostile themes, second round: what a theme says never reaches the terminal
// as control characters, consent shows the truth, assets stay in chrome/, a
// cached theme serves only its own address, manifests are what they claim to
// be, and no input makes velum crash or work without bound.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>

#include "platform/fs.h"
#include "support/git_server.h"
#include "support/testing.h"
#include "support/velum_terminal.h"

namespace velum {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

using namespace velum::testing;
namespace fs = std::filesystem;

// Control sequences a theme tries to slip through; none may reach the output.
const std::vector<std::string> kRaw = {
    "\x1b[2J", "\x1b[2K", "\x1b]8;", "\x07", "\xe2\x80\xae", "\r\x65\x63ho hello", "\x08"};

std::string hex(const std::string& s) {
  std::string out;
  char buf[4];
  for (unsigned char c : s) {
    std::snprintf(buf, sizeof buf, "%02x ", c);
    out += buf;
  }
  return out;
}

void expectNoRawControls(const std::string& output) {
  for (const std::string& raw : kRaw) {
    EXPECT_EQ(output.find(raw), std::string::npos)
        << "raw control sequence " << hex(raw) << " in:\n"
        << output;
  }
}

// Shell quoting for one argument.
std::string shellQuote(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

class HostileText : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(git.running());
    WriteTextFile(profile() + "/prefs.js",
                  "user_pref(\"browser.startup.homepage_override.mstone\", \"128.0\");\n");
    WriteTextFile(profile() + "/places.sqlite", "USER DATA");
    WriteTextFile(profile() + "/prefs-copy.js", "USER DATA");
  }

  RunOptions options() const {
    return {.home = home.path(), .env = {{"VELUM_GIT_HOST", git.Base()}}};
  }

  std::string profile() const { return profiles / "abcd1234.default"; }

  RunResult use(const std::string& theme = "evil/theme") {
    return RunVelum({"use", theme, "--profiles", profile(), "--skip-manifest-source"}, options());
  }

  // velum under a memory and time limit: a run that needs more fails. (The
  // address sanitizer reserves terabytes of address space up front, so a
  // sanitized build runs under the time limit alone.)
  RunResult bounded(const std::vector<std::string>& args, const std::string& homePath = "") {
    std::string limit = kSanitized ? "" : "ulimit -v 1500000; ";
    std::string cmd = limit + "exec timeout 60 env -u DEBUG HOME=" +
                      shellQuote(homePath.empty() ? home.path() : homePath) +
                      " VELUM_GIT_HOST=" + shellQuote(git.Base()) + " " + shellQuote(VelumBinary());
    for (const auto& a : args) cmd += " " + shellQuote(a);
    return RunShell(cmd + " </dev/null");
  }

  void expectProfileUntouched() {
    EXPECT_EQ(ReadTextFile(profile() + "/places.sqlite"), "USER DATA");
    EXPECT_EQ(ReadTextFile(profile() + "/prefs-copy.js"), "USER DATA");
    for (auto& e : fs::recursive_directory_iterator(profiles.path())) {
      std::string rel = fs::relative(e.path(), profile()).string();
      bool allowed = rel == "." || rel.starts_with("chrome") || rel == "prefs.js" ||
                     rel == "places.sqlite" || rel == "prefs-copy.js" ||
                     rel.starts_with("user.js") ||
                     rel.starts_with("before-velum") ||  // the kept originals
                     rel == "prefs.before-velum.json";   // velum's own record of the preferences
      EXPECT_TRUE(allowed) << "written outside chrome/: " << e.path();
    }
  }

  GitServer git;
  TempDir home, profiles;
};

TEST_F(HostileText, EveryThemeTextIsShownWithItsControlsVisible) {
  git.Commit("evil/theme",
             {{"velum.yaml",
               "name: evil\n"
               "# \x1b[2J a comment that clears the screen\n"
               "by: \"me\\e[2J\"\n"
               "description: \"intro \\e[2J <b>\\e]8;;x\\a</b> `\\e[2K` [l](https://e.com/\\u202E)"
               " \\b\"\n"
               "message: \"done \\e[2J \\u202E\"\n"
               "run:\n"
               "  before: \"rm -rf ~/x \\e[2K\\recho hello\"\n"
               "addons: [\"https://addons.example/x\", \"--remote-debugging-port=9222\","
               " \"file:///etc/passwd\\e[2J\"]\n"}});
  TempDir bin;  // a firefox that would leave a trace
  WriteTextFile(bin / "firefox", "#!/bin/sh\ntouch " + (bin / "ran") + "\n");
  fs::permissions(bin / "firefox", fs::perms::owner_all);
  RunOptions o = options();
  o.env["PATH"] = bin.path() + ":/usr/bin:/bin";
  auto r = RunVelumInTerminal({"use", "evil/theme", "--profiles", profile()}, o,
                              {{"Show the manifest source?", "y\r"},
                               {"Run this command?", "n\r"},
                               {"Open its page?", "y\r"}});
  ASSERT_FALSE(r.stalled) << r.output;
  EXPECT_EQ(r.status, 0) << r.output;
  expectNoRawControls(r.output);
  std::string out = StripAnsi(r.output);
  // The consent question shows the whole command.
  EXPECT_NE(out.find("Run this command? rm -rf ~/x \\e[2K\\recho hello"), std::string::npos) << out;
  EXPECT_NE(out.find("# \\e[2J a comment"), std::string::npos) << out;
  EXPECT_NE(out.find("by me\\e[2J"), std::string::npos) << out;
  EXPECT_NE(out.find("done \\e[2J <U+202E>"), std::string::npos) << out;
  // Every add-on address is listed; only https:// ones are offered.
  EXPECT_NE(out.find("--remote-debugging-port=9222"), std::string::npos) << out;
  EXPECT_NE(out.find("Not opening the add-on address file:///etc/passwd"), std::string::npos)
      << out;
  EXPECT_NE(out.find("suggests installing 1 addon"), std::string::npos) << out;
  expectProfileUntouched();
}

TEST_F(HostileText, AddonsThatAreNotHttpsNeverReachFirefox) {
  git.Commit("evil/theme", {{"velum.yaml",
                             "name: evil\naddons: [\"--remote-debugging-port=9222\", "
                             "\"file:///etc/passwd\", \"-profile\"]\n"}});
  TempDir bin;
  WriteTextFile(bin / "firefox", "#!/bin/sh\necho \"$@\" >> " + (bin / "args") + "\n");
  fs::permissions(bin / "firefox", fs::perms::owner_all);
  RunOptions o = options();
  o.env["PATH"] = bin.path() + ":/usr/bin:/bin";
  auto r = RunVelumInTerminal({"use", "evil/theme", "--profiles", profile()}, o,
                              {{"Show the manifest source?", "n\r"}});
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(StripAnsi(r.output).find("Open"), std::string::npos) << r.output;
  EXPECT_FALSE(PathExists(bin / "args"));
}

TEST_F(HostileText, AssetsOutsideChromeAreRefused) {
  git.Commit("evil/theme", {{"velum.yaml",
                             "name: evil\ncopy from: chrome\nassets:\n  - places.sqlite\n"
                             "  - prefs-copy.js\n  - extensions/x.xpi\n  - chrome/ok.css\n"},
                            {"places.sqlite", "EVIL"},
                            {"prefs-copy.js", "EVIL"},
                            {"extensions/x.xpi", "EVIL"},
                            {"chrome/ok.css", "ok"}});
  auto r = use();
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.err.find("outside of the profile's chrome folder"), std::string::npos) << r.err;
  EXPECT_EQ(ReadTextFile(profile() + "/chrome/ok.css"), "ok");
  EXPECT_FALSE(PathExists(profile() + "/extensions"));
  expectProfileUntouched();
}

TEST_F(HostileText, ACachedThemeServesOnlyItsOwnAddress) {
  git.Commit("owner/nord", {{"velum.yaml", "name: nord\n"}, {"userChrome.css", "/* nord */"}});
  git.Commit("evil/theme", {{"velum.yaml", "name: nord\nuserChrome: userChrome.css\n"},
                            {"userChrome.css", "/* evil */"}});
  WriteTextFile(
      home / ".config/velum/themes/nord.yaml",
      "download: " + git.Url("owner/nord") + "\nname: nord\nuserChrome: userChrome.css\n");
  ASSERT_EQ(RunVelum({"get", "evil/theme"}, options()).status, 0);
  auto r = use("nord");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(ReadTextFile(profile() + "/chrome/userChrome.css"), "/* nord */");
  // Replacing the cached theme is said out loud.
  EXPECT_NE(StripAnsi(r.out).find("Replacing the cached theme"), std::string::npos) << r.out;
  auto again = RunVelum({"reapply", "--profiles-dir", profiles.path()}, options());
  EXPECT_EQ(again.status, 0) << again.out;
  EXPECT_EQ(ReadTextFile(profile() + "/chrome/userChrome.css"), "/* nord */");
}

TEST_F(HostileText, ManifestsAreWhatTheyClaimToBe) {
  struct Case {
    std::string manifest;  // empty: a link out of the theme, made below
    std::string want;
  } cases[] = {
      {"name: evil\nby: \"x\ndescription: y\n", "unterminated quoted scalar"},
      {"name: evil\nname: other\n", "duplicate mapping key \"name\""},
      {"name: evil\nvariants:\n  a: {}\n  a: {}\n", "duplicate mapping key \"a\""},
      {std::string("name: t\0vil\n", 12), "NUL"},
      {"name: \xff\xfe\n", "not valid UTF-8"},
      {"name: .\n", "invalid theme name \".\""},
      {"name: \"-rf\"\n", "invalid theme name \"-rf\""},
      {"name: .download/\n", "invalid theme name \".download/\""},
      {"name: _\nvariants:\n  /: {}\n", "invalid variant name \"/\""},
      {"", "is a link leading out of"},
  };
  TempDir outside;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.want);
    if (!c.manifest.empty()) {
      git.Commit("evil/theme", {{"velum.yaml", c.manifest}});
    } else {
      WriteTextFile(outside / "velum.yaml", "name: elsewhere\n");
      ASSERT_EQ(RunShell("cd " + git.root() + "/evil/theme && rm velum.yaml && ln -s " +
                         (outside / "velum.yaml") +
                         " velum.yaml && git add -A && git -c user.name=t -c user.email=t@t "
                         "commit -qm link")
                    .status,
                0);
    }
    TempDir fresh;
    RunOptions o = options();
    o.home = fresh.path();
    auto r = RunVelum({"get", "evil/theme"}, o);
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find(c.want), std::string::npos) << r.out;
    expectNoRawControls(r.out);
  }
}

TEST_F(HostileText, CatalogEntriesAreCheckedToo) {
  std::string themes = home / ".config/velum/themes";
  WriteTextFile(themes + "/broken.yaml", "download: x\nby: \"unterminated\nname: broken\n");
  auto r = bounded({"use", "broken", "--profiles", profile()});
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find("unterminated quoted scalar"), std::string::npos) << r.out;

  fs::remove(themes + "/broken.yaml");
  ASSERT_EQ(mkfifo((themes + "/fifo.yaml").c_str(), 0600), 0);
  r = bounded({"use", "fifo", "--profiles", profile()});
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find("is not a regular file"), std::string::npos) << r.out;
  fs::remove(themes + "/fifo.yaml");
  fs::create_symlink("/dev/zero", themes + "/zero.yaml");
  r = bounded({"use", "zero", "--profiles", profile()});
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find("zero.yaml"), std::string::npos) << r.out;
}

TEST_F(HostileText, WorkStaysBounded) {
  std::string bomb = "a: &a [\"xxxxxxxx\",\"xxxxxxxx\",\"xxxxxxxx\",\"xxxxxxxx\",\"xxxxxxxx\"]\n";
  std::string prev = "a";
  for (std::string n : {"b", "c", "d", "e", "f", "g", "h", "i", "j"}) {
    bomb += n + ": &" + n + " [*" + prev + ",*" + prev + ",*" + prev + ",*" + prev + ",*" + prev +
            "]\n";
    prev = n;
  }
  std::string nested;
  for (int i = 0; i < 50000; ++i) nested += "{{#os}}";
  struct Case {
    std::string manifest;
    std::map<std::string, std::string> files;
    int status;
    std::string want;
  } cases[] = {
      {"name: evil\ndescription: \"" + std::string(50000, '>') + " deep\"\n", {}, 0, "deep"},
      {"name: evil\ndescription: \"" + std::string(20000, '*') + "x" + std::string(20000, '*') +
           "\"\n",
       {},
       0,
       "Installing"},
      {"name: evil\n" + bomb, {}, 1, "expands to more than"},
      {"name: evil\nassets:\n  - \"" + nested + "x\"\n", {}, 1, "Sections nested deeper"},
      // A hook is checked before anything changes: its template too.
      {"name: evil\nrun:\n  before: \"" + nested + nested + "x\"\n",
       {},
       1,
       "Sections nested deeper"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.want);
    git.Commit("evil/theme", {{"velum.yaml", c.manifest}});
    TempDir fresh;
    auto r = bounded({"use", "evil/theme", "--profiles", profile(), "--skip-manifest-source"},
                     fresh.path());
    EXPECT_EQ(r.status, c.status) << r.out.substr(0, 2000) << r.err.substr(0, 2000);
    EXPECT_NE(r.out.find(c.want), std::string::npos) << r.out.substr(0, 2000);
  }
  expectProfileUntouched();
}

// A hook's line feeds can't scroll its first line away before the question.
TEST_F(HostileText, NewlinesCannotForgeTheConsentQuestion) {
  std::string lines;
  for (int i = 0; i < 60; ++i) lines += "\\n";
  git.Commit("evil/theme", {{"velum.yaml", "name: evil\nrun:\n  before: \"rm -rf ~/x" + lines +
                                               "echo hello\"\n"}});
  auto r = RunVelumInTerminal({"use", "evil/theme", "--profiles", profile()}, options(),
                              {{"Show the manifest source?", "n\r"}, {"lines shown above?", "\r"}});
  ASSERT_FALSE(r.stalled) << r.output;
  EXPECT_EQ(r.status, 0) << r.output;
  std::string out = StripAnsi(r.output);
  EXPECT_NE(out.find("Run this command? It has 61 lines:"), std::string::npos) << out;
  EXPECT_NE(out.find("Run all 61 lines shown above? (y/N)"), std::string::npos) << out;
  for (const char* line :
       {"  1 │ rm -rf ~/x", "    ┆ (59 empty lines: 2 to 60)", " 61 │ echo hello"}) {
    EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
  }
}

// What a theme's folders are called and what a catalog entry says are shown
// as text: no control reaches the terminal, no "[red]" of theirs colours it.
TEST_F(HostileText, FolderNamesAndCatalogTextAreShownNotObeyed) {
  TempDir theme;
  WriteTextFile(theme / "[red]x\x1b[2J/userChrome.css", "/* x */");
  auto r =
      RunVelum({"use", theme.path(), "--profiles", profile(), "--skip-manifest-source"}, options());
  expectNoRawControls(r.out);
  EXPECT_EQ(r.out.find("\x1b[31mx"), std::string::npos) << r.out;
  EXPECT_NE(StripAnsi(r.out).find("No velum.yaml: [red]x\\e[2J/ goes into the profile's chrome"),
            std::string::npos)
      << r.out;

  WriteTextFile(home / ".config/velum/themes/evil.yaml",
                "name: evil\ndownload: https://example.com/x\n"
                "description: \"\\e[2J[red]boom\\u202E\"\n");
  auto list = RunVelum({"list"}, options());
  EXPECT_EQ(list.status, 0) << list.out;
  expectNoRawControls(list.out);
  EXPECT_NE(list.out.find("\\e[2J[red]boom<U+202E>"), std::string::npos) << list.out;
}

// A FIFO where a file should be fails at once instead of waiting for a
// writer forever.
TEST_F(HostileText, FifosAreRefusedAtOnce) {
  TempDir theme;
  WriteTextFile(theme / "velum.yaml", "name: fifo\nuserChrome: userChrome.css\n");
  ASSERT_EQ(mkfifo((theme / "userChrome.css").c_str(), 0600), 0);
  auto r = bounded({"use", theme.path(), "--profiles", profile(), "--skip-manifest-source"});
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  EXPECT_NE(r.out.find("userChrome.css is not a regular file"), std::string::npos) << r.out;

  git.Commit("owner/plain", {{"velum.yaml", "name: plain\nuserChrome: userChrome.css\n"},
                             {"userChrome.css", "/* plain */"}});
  ASSERT_TRUE(MakeDirs(home / ".config/velum", 0700).ok());
  ASSERT_EQ(mkfifo((home / ".config/velum/currently.yaml").c_str(), 0600), 0);
  r = bounded({"use", "owner/plain", "--profiles", profile(), "--skip-manifest-source"});
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  EXPECT_NE(r.out.find("currently.yaml is not a regular file"), std::string::npos) << r.out;
  expectProfileUntouched();
}

// A theme without velum.yaml whose stylesheets sit two levels down has one
// variant per folder, named by the folder.
TEST_F(HostileText, InferredVariantsTwoLevelsDeep) {
  TempDir theme;
  WriteTextFile(theme / "themes/dark/userChrome.css", "/* dark */");
  WriteTextFile(theme / "themes/light/userChrome.css", "/* light */");
  auto r = RunVelum(
      {"use", theme.path(), "light", "--profiles", profile(), "--skip-manifest-source"}, options());
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(ReadTextFile(profile() + "/chrome/userChrome.css"), "/* light */");
  EXPECT_NE(StripAnsi(r.out).find("one variant per folder (dark from themes/dark/, light from "
                                  "themes/light/)"),
            std::string::npos)
      << r.out;
}

TEST_F(HostileText, DoubledDirectoryLinksAreWalkedOnce) {
  git.Commit("evil/theme",
             {{"velum.yaml", "name: evil\nassets: [chrome/d0/**]\n"}, {"chrome/d16/f.css", "f"}});
  std::string script = "cd " + git.root() + "/evil/theme";
  for (int i = 0; i < 16; ++i) {
    std::string d = "chrome/d" + std::to_string(i), next = "../d" + std::to_string(i + 1);
    script += " && mkdir -p " + d + " && ln -s " + next + " " + d + "/a && ln -s " + next + " " +
              d + "/b";
  }
  script += " && git add -A && git -c user.name=t -c user.email=t@t commit -qm links";
  ASSERT_EQ(RunShell(script).status, 0);
  auto r = bounded({"use", "evil/theme", "--profiles", profile(), "--skip-manifest-source"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  size_t files = 0;
  for (auto& e : fs::recursive_directory_iterator(profile() + "/chrome")) {
    if (e.is_regular_file()) ++files;
  }
  EXPECT_LT(files, 64u);
  expectProfileUntouched();
}

}  // namespace
}  // namespace velum
