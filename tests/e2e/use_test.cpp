// The use command from the first step to the last, against a local git
// daemon, with fixture profiles.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "base/format.h"
#include "support/git_server.h"
#include "support/testing.h"
#include "support/velum_terminal.h"

namespace velum {
namespace {

using namespace velum::testing;
namespace fs = std::filesystem;

const char* kDuskManifest = R"(name: Dusk
by: nightowl
tag: v1.0
description: A *calm* theme for late evenings.
userChrome: userChrome.css
userContent: userContent.css
user.js: user.js
config:
  browser.x: 3
assets:
  - icons/**
message: Enjoy **dusk**.
variants:
  dark:
    userChrome: dark/userChrome.css
  nightly:
    branch: nightly
)";

// A home folder, a profiles folder with profiles, and a git server holding
// the theme owner/dusk.
// The text with every run of white space made one space: a wrapped message
// read as one line.
std::string oneLine(const std::string& text) {
  std::string out;
  for (char c : text) {
    bool space = c == ' ' || c == '\n' || c == '\r';
    if (space && (out.empty() || out.back() == ' ')) continue;
    out += space ? ' ' : c;
  }
  return out;
}

class UseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(git.running());
    git.Commit("owner/dusk", {{"velum.yaml", kDuskManifest},
                              {"userChrome.css", "/* main chrome */\n"},
                              {"userContent.css", "/* content */\n"},
                              {"dark/userChrome.css", "/* dark chrome */\n"},
                              {"user.js", "// theme prefs\n"},
                              {"icons/a.svg", "<svg/>"},
                              {"icons/sub/b.png", "png"}});
    git.Tag("owner/dusk", "v1.0");
    git.Commit("owner/dusk", {{"userChrome.css", "/* nightly chrome */\n"}}, "nightly");
  }

  std::string profile(const std::string& name, const std::string& version = "128.0") {
    std::string path = profiles / name;
    WriteTextFile(path + "/prefs.js", "user_pref(\"browser.startup.homepage_override.mstone\", \"" +
                                          version + "\");\n");
    return path;
  }

  RunOptions run() { return {.home = home.path(), .env = {{"VELUM_GIT_HOST", git.Base()}}}; }

  GitServer git;
  TempDir home;
  TempDir profiles;
};

TEST_F(UseTest, OneProfileFromStartToEnd) {
  std::string p = profile("abcd1234.default-release");
  WriteTextFile(p + "/chrome/userChrome.css", "/* the user's own */");
  WriteTextFile(p + "/user.js", "// the user's prefs\n");

  auto r = RunVelum({"use", "owner/dusk", "dark", "--profiles", p}, run());
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  std::string out = StripAnsi(r.out);
  EXPECT_TRUE(
      out.starts_with("• Resolving the theme's name\n"
                      "• Downloading the theme\n"
                      "\n"
                      "Installing dusk v1.0 by nightowl\n"
                      "\n"
                      "│"))
      << out;
  EXPECT_NE(out.find("\n\n• Backing up the chrome/ folder\n• Installing the theme\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("calm"), std::string::npos);
  EXPECT_NE(out.find("Enjoy"), std::string::npos);

  EXPECT_EQ(ReadTextFile(p + "/chrome/userChrome.css"), "/* dark chrome */\n");
  EXPECT_EQ(ReadTextFile(p + "/chrome/userContent.css"), "/* content */\n");
  EXPECT_EQ(ReadTextFile(p + "/chrome/icons/a.svg"), "<svg/>");
  EXPECT_EQ(ReadTextFile(p + "/chrome/icons/sub/b.png"), "png");
  EXPECT_EQ(ReadTextFile(p + "/chrome.bak/userChrome.css"), "/* the user's own */");
  EXPECT_EQ(ReadTextFile(p + "/user.js.bak"), "// the user's prefs\n");
  EXPECT_EQ(ReadTextFile(p + "/user.js"),
            "// theme prefs\n\nuser_pref(\"browser.x\", 3);\n"
            "user_pref(\"toolkit.legacyUserProfileCustomizations.stylesheets\", true);");
  EXPECT_EQ(ReadTextFile(home / ".config/velum/currently.yaml"),
            p + ":\n  theme: owner/dusk\n  variant: dark\n");
  EXPECT_TRUE(PathExists(home / ".cache/velum/dusk/_/velum.yaml"));
  // Data files and folders, as the file-creation mask allows.
  const mode_t mask = umask(0);
  umask(mask);
  struct Mode {
    std::string path;
    mode_t mode;
  } modes[] = {
      {p + "/chrome", 0755},
      {p + "/chrome/icons/sub", 0755},
      {p + "/chrome/userChrome.css", 0644},
      {p + "/chrome/icons/a.svg", 0644},
      {p + "/user.js", 0644},
      {home / ".config/velum/currently.yaml", 0644},
  };
  for (const Mode& m : modes) {
    struct stat st {};
    ASSERT_EQ(stat(m.path.c_str(), &st), 0) << m.path;
    EXPECT_EQ(st.st_mode & 0777, m.mode & ~mask) << m.path;
  }
}

// A folder named with --profiles must look like a Firefox profile before
// velum writes into it.
TEST_F(UseTest, AFolderThatIsNoProfileIsRefused) {
  TempDir somewhere;
  WriteTextFile(somewhere / "notes.txt", "mine");
  for (const std::string& named :
       {somewhere.path(), "../" + fs::path(somewhere.path()).filename().string()}) {
    auto r = RunVelum({"use", "owner/dusk", "--profiles", named, "--profiles-dir", profiles.path()},
                      run());
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(StripAnsi(r.out).find("doesn't look like a Firefox profile folder"),
              std::string::npos)
        << r.out;
    EXPECT_FALSE(PathExists(somewhere / "chrome"));
    EXPECT_FALSE(PathExists(somewhere / "before-velum"));
  }
  // times.json alone is enough.
  WriteTextFile(somewhere / "times.json", "{}");
  auto r = RunVelum({"use", "owner/dusk", "dark", "--profiles", somewhere.path()}, run());
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(ReadTextFile(somewhere / "chrome/userChrome.css"), "/* dark chrome */\n");
}

// An asset deeper than the system's path limit cannot be copied: it is
// skipped, and the skip is said.
TEST_F(UseTest, AssetsBeyondThePathLimitAreSkippedAndSaid) {
  TempDir themes;
  std::string theme = themes / "deep";
  WriteTextFile(theme + "/velum.yaml", "name: deep\nuserChrome: c.css\nassets:\n  - icons/**\n");
  WriteTextFile(theme + "/c.css", "/* deep */");
  WriteTextFile(theme + "/icons/a.svg", "a");
  // Twenty folders of 250 characters: more than the 4096 of a path.
  std::string name(250, 'd');
  auto made = RunShell("cd icons && for i in $(seq 20); do mkdir " + name + " && cd " + name +
                           " || exit 1; done && echo deep > far.svg",
                       theme);
  ASSERT_EQ(made.status, 0) << made.out;
  std::string p = profile("abcd1234.default");
  auto r = RunVelum({"use", theme, "--profiles", p}, run());
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.err.find("is deeper than the system's path limit: skipped"), std::string::npos)
      << r.err;
  EXPECT_EQ(ReadTextFile(p + "/chrome/icons/a.svg"), "a");
  EXPECT_EQ(ReadTextFile(p + "/chrome/userChrome.css"), "/* deep */");
  // The deep tree is not the test's to leave behind in pieces.
  RunShell("rm -rf icons", theme);
}

TEST_F(UseTest, SeveralProfilesGetHeadingsAndDeeperSteps) {
  profile("aaaaaaaa.one");
  profile("bbbbbbbb.two");
  WriteTextFile(profiles / "profiles.ini", "");
  auto r = RunVelum({"use", "owner/dusk", "dark", "-a", "--profiles-dir", profiles.path(),
                     "--skip-manifest-source"},
                    run());
  ASSERT_EQ(r.status, 0) << r.out;
  std::string out = StripAnsi(r.out);
  EXPECT_NE(out.find("• Getting profiles\n• Selecting all profiles\n"), std::string::npos) << out;
  EXPECT_NE(out.find("• With profile Firefox one (aaaaaaaa.one)\n"
                     "  • Backing up the chrome/ folder\n"
                     "  • Installing the theme\n"
                     "• With profile Firefox two (bbbbbbbb.two)\n"
                     "  • Backing up the chrome/ folder\n"
                     "  • Installing the theme\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(ReadTextFile(home / ".config/velum/currently.yaml"),
            (profiles / "aaaaaaaa.one") + ":\n  theme: owner/dusk\n  variant: dark\n" +
                (profiles / "bbbbbbbb.two") + ":\n  theme: owner/dusk\n  variant: dark\n");
}

TEST_F(UseTest, CompatibilityReportListsProfilesOutsideTheRange) {
  git.Commit("owner/new", {{"velum.yaml", "name: new\nfirefox: 130+\n"}});
  profile("aaaaaaaa.old", "128.0");
  profile("bbbbbbbb.new", "135.0.1");
  WriteTextFile(profiles / "cccccccc.none/times.json", "{}");  // no prefs.js
  // Started only headless: no milestone in prefs.js, but compatibility.ini.
  WriteTextFile(profiles / "dddddddd.headless/prefs.js", "user_pref(\"other\", 1);\n");
  WriteTextFile(profiles / "dddddddd.headless/compatibility.ini",
                "[Compatibility]\nLastVersion=129.0_20250101000000/20250101000000\n");
  auto r = RunVelum({"use", "owner/new", "-a", "--profiles-dir", profiles.path()}, run());
  ASSERT_EQ(r.status, 0) << r.out;
  std::string out = StripAnsi(r.out);
  EXPECT_NE(
      out.find("• Getting profiles\n"
               "Couldn't get the Firefox version of profile " +
               (profiles / "cccccccc.none") +
               "\n"
               "  • The theme new is made for Firefox version 130.x or higher. These profiles run "
               "another version and could be incompatible with it:\n"
               "    • Firefox old (aaaaaaaa.old) (version 128.0)\n"
               "    • Firefox none (cccccccc.none) (version unknown)\n"
               "    • Firefox headless (dddddddd.headless) (version 129.0)\n"
               "• Selecting all profiles\n"),
      std::string::npos)
      << out;
  // The report only informs: every profile is installed.
  EXPECT_EQ(ReadTextFile(home / ".config/velum/currently.yaml"),
            (profiles / "aaaaaaaa.old") + ": owner/new\n" + (profiles / "bbbbbbbb.new") +
                ": owner/new\n" + (profiles / "cccccccc.none") + ": owner/new\n" +
                (profiles / "dddddddd.headless") + ": owner/new\n");
}

TEST_F(UseTest, BranchVariantIsDownloadedIntoItsOwnFolderOnce) {
  git.Commit("owner/night", {{"velum.yaml",
                              "name: dusk\nuserChrome: userChrome.css\n"
                              "variants:\n  nightly:\n    branch: nightly\n"},
                             {"userChrome.css", "/* main chrome */\n"}});
  git.Commit("owner/night", {{"userChrome.css", "/* nightly chrome */\n"}}, "nightly");
  std::string p = profile("abcd1234.default");
  auto first = RunVelum({"use", "owner/night", "nightly", "--profiles", p}, run());
  ASSERT_EQ(first.status, 0) << first.out;
  EXPECT_NE(StripAnsi(first.out).find("• Downloading the variant\n"), std::string::npos);
  EXPECT_EQ(ReadTextFile(p + "/chrome/userChrome.css"), "/* nightly chrome */\n");
  EXPECT_TRUE(PathExists(home / ".cache/velum/dusk/nightly/.git"));

  auto again =
      RunVelum({"use", "owner/night", "nightly", "--profiles", p},
               {.home = home.path(), .env = {{"VELUM_GIT_HOST", git.Base()}, {"DEBUG", "1"}}});
  ASSERT_EQ(again.status, 0) << again.out;
  EXPECT_NE(again.out.find("skipped downloading of"), std::string::npos) << again.out;
  // The earlier chrome folder became the backup.
  EXPECT_EQ(ReadTextFile(p + "/chrome.bak/userChrome.css"), "/* nightly chrome */\n");
}

TEST_F(UseTest, FailureNamesTheStepAndKeepsEarlierProfiles) {
  git.Commit("owner/broken", {{"velum.yaml", "name: broken\nuserChrome: missing.css\n"}});
  std::string p = profile("abcd1234.default");
  WriteTextFile(p + "/chrome/mine.css", "keep me");
  auto r = RunVelum({"use", "owner/broken", "--profiles", p}, run());
  EXPECT_EQ(r.status, 1);
  std::string out = StripAnsi(r.out);
  EXPECT_NE(out.find("Woops! An error occured:\n\n• couldn't install userChrome.css\n"
                     "  • while reading " +
                     home.path() + "/.cache/velum/broken/_/missing.css\n"),
            std::string::npos)
      << out;
  // Checked before anything changed: the profile is as it was.
  EXPECT_EQ(ReadTextFile(p + "/chrome/mine.css"), "keep me");
  EXPECT_FALSE(PathExists(p + "/chrome.bak"));
  EXPECT_FALSE(PathExists(home / ".config/velum/currently.yaml") &&
               ReadTextFile(home / ".config/velum/currently.yaml").find("abcd1234") !=
                   std::string::npos);
}

TEST_F(UseTest, IncompatibleSystemWarnsAndUnknownVariantInstallsTheTheme) {
  git.Commit("owner/os", {{"velum.yaml",
                           "name: os\nuserChrome: c.css\nos:\n  linux: \"\"\n"
                           "variants:\n  dark:\n    userChrome: d.css\n"},
                          {"c.css", "plain"},
                          {"d.css", "dark"}});
  std::string p = profile("abcd1234.default");
  auto r = RunVelum({"use", "owner/os", "nosuch", "--profiles", p, "--color=always"}, run());
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(
      r.out.find("\x1b[33m\x1b[1mThis theme is marked as incompatible with linux. Things might "
                 "not work.\n"),
      std::string::npos)
      << r.out;
  EXPECT_EQ(ReadTextFile(p + "/chrome/userChrome.css"), "plain");
}

TEST_F(UseTest, FailureInTheSecondOfThreeProfiles) {
  git.Commit("owner/mid", {{"velum.yaml", "name: mid\nuserChrome: c.css\n"}, {"c.css", "c"}});
  std::string a = profile("aaaaaaaa.a"), c = profile("cccccccc.c");
  std::string b = profiles / "bbbbbbbb.gone";  // listed, but no such folder
  auto r = RunVelum({"use", "owner/mid", "--profiles", a + "," + b + "," + c}, run());
  EXPECT_EQ(r.status, 1);
  std::string out = StripAnsi(r.out);
  EXPECT_NE(out.find("Woops! An error occured:\n\n• no profile of any browser is named"),
            std::string::npos)
      << out;
  EXPECT_NE(
      oneLine(out).find("• no profile of any browser is named \"" + b + "\" (no folder " + b + ")"),
      std::string::npos)
      << out;
  // Every profile is checked before the first one changes: none did.
  EXPECT_FALSE(PathExists(a + "/chrome"));
  EXPECT_FALSE(PathExists(home / ".config/velum/currently.yaml") &&
               !ReadTextFile(home / ".config/velum/currently.yaml").empty());
  EXPECT_FALSE(PathExists(c + "/chrome"));
}

TEST_F(UseTest, PreInstallHookThatMakesTheChromeFolder) {
  git.Commit("owner/pre",
             {{"velum.yaml", "name: pre\nrun:\n  before: mkdir {{{profile_path}}}/chrome\n"}});
  std::string p = profile("abcd1234.default");
  auto r = RunVelumInTerminal({"use", "owner/pre", "--profiles", p, "--skip-manifest-source"},
                              run(), {{"Run this command?", "y\r"}});
  EXPECT_EQ(r.status, 1) << r.output;
  EXPECT_NE(StripAnsi(r.output).find("• mkdir " + p + "/chrome:"), std::string::npos) << r.output;
  EXPECT_NE(oneLine(StripAnsi(r.output)).find("• mkdir " + p + "/chrome: file exists"),
            std::string::npos)
      << r.output;
}

TEST_F(UseTest, PromptsChooseProfilesVariantAndRunHooks) {
  git.Commit("owner/hooked",
             {{"velum.yaml",
               "name: hooked\nuserChrome: c.css\nrun:\n  before: echo before {{firefox_version}}\n"
               "  after: printf 'a\\nb'\nvariants:\n  blue: {}\n  red: {}\n"},
              {"c.css", "c"}});
  std::string p = profile("abcd1234.default", "91.0");
  profile("bbbbbbbb.other");
  auto r = RunVelumInTerminal({"use", "owner/hooked", "--profiles-dir", profiles.path()}, run(),
                              {{"Show the manifest source?", "n\r"},
                               {"Select profiles", " \r"},
                               {"Install variant", std::string(kKeyDown) + kKeyEnter},
                               {"echo before 91.0", "y\r"},
                               {"printf", "y\r"}});
  ASSERT_EQ(r.status, 0) << r.stalled << "\n" << r.output;
  std::string out = StripAnsi(r.output);
  EXPECT_NE(out.find("\r\n  before 91.0\r\n\r\n"), std::string::npos) << out;
  EXPECT_NE(out.find("\r\n  a\r\n  b\r\n\r\n"), std::string::npos) << out;
  EXPECT_EQ(ReadTextFile(p + "/chrome/userChrome.css"), "c");
  EXPECT_FALSE(PathExists(profiles / "bbbbbbbb.other/chrome"));
  EXPECT_EQ(ReadTextFile(home / ".config/velum/currently.yaml"),
            p + ":\n  theme: owner/hooked\n  variant: red\n");
}

TEST_F(UseTest, NothingSelectedIsAFailureThatSaysSo) {
  profile("abcd1234.default");
  auto r = RunVelumInTerminal(
      {"use", "owner/dusk", "--profiles-dir", profiles.path(), "--skip-manifest-source"}, run(),
      {{"Select profiles", kKeyEnter}});
  EXPECT_EQ(r.status, 1) << r.output;
  EXPECT_NE(StripAnsi(r.output).find("No profile chosen: nothing was installed."),
            std::string::npos)
      << r.output;
  EXPECT_FALSE(PathExists(profiles / "abcd1234.default/chrome"));
}

// A profiles folder without a profile in it (only other folders, or folders
// not named like profiles) is an error that says where velum looked, with
// the prompt, with --all-profiles and for reapply alike; it is not a quiet
// success.
TEST_F(UseTest, NoProfileToChooseFromIsAnError) {
  std::filesystem::create_directories(profiles / "Crash Reports");
  std::filesystem::create_directories(profiles / "work");
  WriteTextFile(home / ".config/velum/currently.yaml", "abcd1234.default: owner/dusk\n");
  const std::vector<std::string> dir = {"--profiles-dir", profiles.path()};
  for (std::vector<std::string> args :
       {std::vector<std::string>{"use", "owner/dusk"}, {"use", "owner/dusk", "-a"}, {"reapply"}}) {
    args.insert(args.end(), dir.begin(), dir.end());
    args.push_back("--skip-manifest-source");
    auto r = RunVelum(args, run());
    EXPECT_EQ(r.status, 1) << r.out;
    std::string shown = StripAnsi(r.out);
    EXPECT_THAT(shown, ::testing::HasSubstr("found no Firefox profile in " + profiles.path()));
    EXPECT_THAT(shown, ::testing::HasSubstr("start Firefox once to make one"));
    EXPECT_EQ(ReadTextFile(home / ".config/velum/currently.yaml"),
              "abcd1234.default: owner/dusk\n");
  }
}

TEST_F(UseTest, AddonsOpenInFirefoxProfileByProfile) {
  git.Commit("owner/addons",
             {{"velum.yaml",
               "name: addons\naddons:\n  - https://a.example/1\n  - https://a.example/2\n"}});
  std::string a = profile("aaaaaaaa.a"), b = profile("bbbbbbbb.b");
  TempDir bin;
  WriteTextFile(bin / "firefox", "#!/bin/sh\necho \"$@\" >> " + (bin / "log") + "\n");
  chmod((bin / "firefox").c_str(), 0755);
  RunOptions options = run();
  options.env["PATH"] = bin.path() + ":" + std::getenv("PATH");
  auto r =
      RunVelumInTerminal({"use", "owner/addons", "--profiles", a + "," + b}, options,
                         {{"Show the manifest source?", "\r"},
                          {"This theme suggests installing 2 addons. Open their pages?", "y\r"}});
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(ReadTextFile(bin / "log"),
            "-profile " + a + " https://a.example/1\n-profile " + a + " https://a.example/2\n" +
                "-profile " + b + " https://a.example/1\n-profile " + b + " https://a.example/2\n");
  EXPECT_NE(
      StripAnsi(r.output).find("• With profile aaaaaaaa.a\r\n  • Opening https://a.example/1\r\n"
                               "  • Waiting for you to close Firefox\r\n"),
      std::string::npos)
      << r.output;
}

TEST_F(UseTest, CatalogThemeThenReapply) {
  WriteTextFile(home / ".config/velum/themes/Dusk.yaml",
                std::string("download: ") + git.Url("owner/dusk") +
                    "\nname: dusk\nuserChrome: userChrome.css\n");
  std::string a = profile("aaaaaaaa.a");
  profile("bbbbbbbb.b");
  auto used = RunVelum({"use", "dusk", "--profiles", a}, run());
  ASSERT_EQ(used.status, 0) << used.out;
  EXPECT_EQ(ReadTextFile(a + "/chrome/userChrome.css"), "/* main chrome */\n");
  WriteTextFile(a + "/chrome/userChrome.css", "changed by hand");

  auto r = RunVelum({"reapply", "--replace-edits", "--profiles-dir", profiles.path()}, run());
  ASSERT_EQ(r.status, 0) << r.out;
  std::string out = StripAnsi(r.out);
  EXPECT_NE(out.find("• Apply theme dusk to profile Firefox a (aaaaaaaa.a)\n"
                     "  • Resolving the theme's name\n"
                     "  • Downloading the theme\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("  • Backing up the chrome/ folder\n  • Installing the theme\n"),
            std::string::npos);
  EXPECT_NE(out.find("• Profile Firefox b (bbbbbbbb.b) has no velum theme applied, skipping.\n"),
            std::string::npos);
  EXPECT_EQ(ReadTextFile(a + "/chrome/userChrome.css"), "/* main chrome */\n");
  EXPECT_EQ(ReadTextFile(a + "/chrome.bak/userChrome.css"), "changed by hand");
}

// Profiles holding the same theme and variant are installed again by one
// run: the theme is fetched once for them; another variant has a run of its
// own.
TEST_F(UseTest, ReapplyInstallsTheProfilesOfOneThemeTogether) {
  std::string a = profile("aaaaaaaa.a"), b = profile("bbbbbbbb.b"), c = profile("cccccccc.c");
  ASSERT_EQ(RunVelum({"use", "owner/dusk", "dark", "--profiles", a + "," + c}, run()).status, 0);
  ASSERT_EQ(RunVelum({"use", "owner/dusk", "nightly", "--profiles", b}, run()).status, 0);
  const std::string nightly = ReadTextFile(b + "/chrome/userChrome.css");
  for (const std::string& p : {a, b, c}) WriteTextFile(p + "/chrome/userChrome.css", "by hand");

  auto r = RunVelum({"reapply", "--replace-edits", "--profiles-dir", profiles.path()}, run());
  ASSERT_EQ(r.status, 0) << r.out;
  std::string out = StripAnsi(r.out);
  EXPECT_NE(out.find("• Apply theme owner/dusk (variant dark) to profile Firefox a (aaaaaaaa.a)\n"
                     "• Apply theme owner/dusk (variant dark) to profile Firefox c (cccccccc.c)\n"
                     "  • Resolving the theme's name\n"),
            std::string::npos)
      << out;
  size_t downloads = 0;
  for (size_t at = out.find("Downloading the theme"); at != std::string::npos;
       at = out.find("Downloading the theme", at + 1)) {
    ++downloads;
  }
  EXPECT_EQ(downloads, 2u) << out;
  EXPECT_EQ(ReadTextFile(a + "/chrome/userChrome.css"), "/* dark chrome */\n");
  EXPECT_EQ(ReadTextFile(c + "/chrome/userChrome.css"), "/* dark chrome */\n");
  EXPECT_EQ(ReadTextFile(b + "/chrome/userChrome.css"), nightly);
}

TEST_F(UseTest, ReapplyRefreshesAShorthandTheme) {
  std::string a = profile("aaaaaaaa.a");
  ASSERT_EQ(RunVelum({"use", "owner/dusk", "dark", "--profiles", a}, run()).status, 0);
  git.Commit("owner/dusk", {{"velum.yaml", "name: dusk\nuserChrome: userChrome.css\n"},
                            {"userChrome.css", "/* updated */\n"}});
  auto r = RunVelum({"reapply", "--profiles-dir", profiles.path()}, run());
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(ReadTextFile(a + "/chrome/userChrome.css"), "/* updated */\n");
}

// Installing into many profiles records every one of them with a single
// writing of currently.yaml (the list is a link to a file in a folder whose
// changes are counted: a second write there would fail).
TEST_F(UseTest, AllProfilesRecordedInOneWriteOfTheList) {
  const int kProfiles = 30;
  std::vector<std::string> paths;
  for (int i = 0; i < kProfiles; ++i)
    paths.push_back(profile("p" + std::to_string(1000000 + i) + ".default"));
  std::string lists = home / "lists";
  WriteTextFile(lists + "/currently.yaml", "");
  std::filesystem::create_directories(home / ".config/velum");
  std::filesystem::create_symlink(lists + "/currently.yaml", home / ".config/velum/currently.yaml");
  RunOptions options = run();
  options.env["VELUM_TEST_POINTS_UNDER"] = lists;
  options.env["VELUM_TEST_FAIL_AT"] = "2";
  auto r = RunVelum({"use", "owner/dusk", "dark", "-a", "--profiles-dir", profiles.path(),
                     "--skip-manifest-source"},
                    options);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.err.find("velum test point"), std::string::npos) << r.err;
  std::string list = ReadTextFile(lists + "/currently.yaml");
  for (const std::string& path : paths) {
    EXPECT_NE(list.find(path + ":\n  theme: owner/dusk\n  variant: dark\n"), std::string::npos)
        << path << "\n"
        << list;
    EXPECT_EQ(ReadTextFile(path + "/chrome/userChrome.css"), "/* dark chrome */\n");
  }
  size_t records = 0;
  for (auto& e : std::filesystem::directory_iterator(home / ".config/velum/installed")) {
    std::string text = ReadTextFile(e.path().string());
    EXPECT_NE(text.find("chrome/userChrome.css: "), std::string::npos) << text;
    EXPECT_EQ(text.find("pending files"), std::string::npos) << text;
    ++records;
  }
  EXPECT_EQ(records, paths.size());
}

// A reapply finds the theme in place and copies nothing: the installed files
// stay the very same files. A newer commit of the theme is installed again.
TEST_F(UseTest, ReapplyOfAnUnchangedThemeCopiesNothing) {
  git.Commit("owner/dusk", {{"velum.yaml",
                             "name: dusk\nuserChrome: userChrome.css\n"
                             "userContent: userContent.css\nuser.js: user.js\n"}});
  std::string a = profile("aaaaaaaa.a");
  std::string b = profile("bbbbbbbb.b");
  ASSERT_EQ(RunVelum({"use", "owner/dusk", "--profiles", a + "," + b}, run()).status, 0);
  auto identity = [](const std::string& path) {
    struct stat st {};
    EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
    return std::to_string(st.st_ino) + " " + std::to_string(st.st_mtim.tv_sec) + "." +
           std::to_string(st.st_mtim.tv_nsec);
  };
  std::map<std::string, std::string> before;
  for (const std::string& p : {a, b}) {
    for (const char* f : {"/chrome", "/chrome/userChrome.css", "/user.js", "/chrome.bak"}) {
      if (PathExists(p + f)) before[p + f] = identity(p + f);
    }
  }
  std::string record = ReadTextFile(home / ".config/velum/currently.yaml");

  auto r = RunVelum({"reapply", "--profiles-dir", profiles.path()}, run());
  ASSERT_EQ(r.status, 0) << r.out;
  std::string out = StripAnsi(r.out);
  for (const char* name : {"aaaaaaaa.a", "bbbbbbbb.b"}) {
    EXPECT_NE(out.find(Sprintf("The theme is already in place in profile Firefox %s (%s): "
                               "nothing to copy",
                               std::string(name).substr(9), name)),
              std::string::npos)
        << out;
  }
  EXPECT_EQ(out.find("Installing the theme"), std::string::npos) << out;
  for (const auto& [path, was] : before) EXPECT_EQ(identity(path), was) << path;
  EXPECT_EQ(ReadTextFile(home / ".config/velum/currently.yaml"), record);

  // A newer commit: installed again.
  git.Commit("owner/dusk", {{"userChrome.css", "/* updated */\n"}});
  r = RunVelum({"reapply", "--profiles-dir", profiles.path()}, run());
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(StripAnsi(r.out).find("Installing the theme"), std::string::npos) << r.out;
  EXPECT_EQ(ReadTextFile(a + "/chrome/userChrome.css"), "/* updated */\n");
  EXPECT_EQ(ReadTextFile(b + "/chrome/userChrome.css"), "/* updated */\n");
  EXPECT_NE(identity(a + "/chrome/userChrome.css"), before[a + "/chrome/userChrome.css"]);
}

// A home where velum never installed anything: nothing to reapply, which is
// no failure, and nothing is written.
TEST_F(UseTest, ReapplyWithoutRecordsHasNothingToDo) {
  auto r = RunVelum({"reapply", "--profiles-dir", profiles.path()}, run());
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(StripAnsi(r.out),
            "• Nothing to reapply: velum has not installed a theme into any profile yet.\n");
  EXPECT_FALSE(PathExists(home / ".config/velum/currently.yaml"));
}

// Every file below a folder, relative to it, with its content.
std::map<std::string, std::string> filesBelow(const std::string& root) {
  std::map<std::string, std::string> out;
  for (auto& e : std::filesystem::recursive_directory_iterator(root)) {
    if (e.is_regular_file()) {
      out[std::filesystem::relative(e.path(), root).string()] = ReadTextFile(e.path().string());
    }
  }
  return out;
}

TEST_F(UseTest, RealThemeLaidOutLikeThePopularOnes) {
  const std::string lepton = SourceDir() + "/../shared/realthemes/lepton";
  if (!PathExists(lepton)) GTEST_SKIP() << "no real themes beside the repository";
  // The usual layout: chrome/ holds the stylesheets, the CSS they import and
  // the icons; user.js lies beside it.
  std::map<std::string, std::string> files;
  for (const auto& [rel, content] : filesBelow(lepton)) {
    if (rel == "user.js" || rel == "LICENSE") {
      files[rel] = content;
    } else {
      files["chrome/" + rel] = content;
    }
  }
  files["velum.yaml"] =
      "name: lepton\nuserChrome: chrome/userChrome.css\nuserContent: chrome/userContent.css\n"
      "user.js: user.js\ncopy from: chrome\nassets:\n  - chrome/**\n";
  git.Commit("real/lepton", files);
  std::string p = profile("abcd1234.default-release");

  auto r = RunVelum({"use", "real/lepton", "--profiles", p}, run());
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.err, "");

  // The profile's chrome folder is what copying the theme's chrome folder by
  // hand would give.
  std::map<std::string, std::string> expected;
  for (const auto& [rel, content] : files) {
    if (rel.starts_with("chrome/")) expected[rel.substr(7)] = content;
  }
  EXPECT_EQ(filesBelow(p + "/chrome"), expected);
  EXPECT_TRUE(ReadTextFile(p + "/user.js").starts_with(files["user.js"]));
}

TEST(InitE2E, SkeletonFromTheGitRemote) {
  TempDir dir;
  std::string repo = dir / "MyTheme";
  ASSERT_EQ(RunShell("git init -q " + repo + " && git -C " + repo +
                     " remote add origin https://github.com/someone/Fancy-Fox.git")
                .status,
            0);
  auto r = RunVelum({"init"}, {.home = dir.path(), .cwd = repo});
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(ReadTextFile(repo + "/velum.yaml"),
            "velum: 0\n\nname: Fancy-Fox\ndownload: https://github.com/someone/Fancy-Fox\n\n"
            "userChrome: userChrome.css\nuserContent: userContent.css\nuser.js: user.js\n"
            "assets:\n  - chrome/**\n");

  std::string plain = dir / "plain-folder";
  WriteTextFile(plain + "/velum.yaml", "old");
  RunOptions inPlain{
      .home = dir.path(), .cwd = plain, .env = {{"GIT_CEILING_DIRECTORIES", dir.path()}}};
  // An existing manifest is never replaced.
  auto refused = RunVelum({"init"}, inPlain);
  EXPECT_EQ(refused.status, 1) << refused.out;
  EXPECT_NE(StripAnsi(refused.out).find("velum.yaml exists already"), std::string::npos)
      << refused.out;
  EXPECT_EQ(ReadTextFile(plain + "/velum.yaml"), "old");
  fs::remove(plain + "/velum.yaml");

  auto p = RunVelum({"init"}, inPlain);
  ASSERT_EQ(p.status, 0);
  EXPECT_NE(
      p.out.find(
          "Could not get the current git remote origin's URL. Leaving repository entry blank.\n"),
      std::string::npos);
  EXPECT_EQ(ReadTextFile(plain + "/velum.yaml"),
            "velum: 0\n\nname: plain-folder\ndownload: # TODO\n\n"
            "userChrome: userChrome.css\nuserContent: userContent.css\nuser.js: user.js\n"
            "assets:\n  - chrome/**\n");
}

}  // namespace
}  // namespace velum
