// The try command against a local git daemon, with a fake Firefox on the
// search path that records how it was started and what the profile it was
// given held at that moment.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <thread>

#include "platform/fs.h"
#include "platform/process.h"
#include "state/locks.h"
#include "support/git_server.h"
#include "support/testing.h"
#include "support/velum_terminal.h"

namespace velum {
namespace {

using namespace velum::testing;
namespace fs = std::filesystem;

const char* kManifest = R"(name: Dusk
by: nightowl
userChrome: userChrome.css
userContent: userContent.css
user.js: user.js
config:
  browser.x: 3
assets:
  - icons/**
message: Enjoy **dusk**.
variants:
  dawn:
    userChrome: dawn/userChrome.css
  dusk:
    userChrome: userChrome.css
)";

// Every entry below the folder with the content of its files, one a line.
std::string snapshot(const std::string& dir) {
  std::string out;
  std::vector<std::string> lines;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    std::string line = fs::relative(entry.path(), dir).string();
    if (entry.is_regular_file()) line += " = " + ReadTextFile(entry.path().string());
    lines.push_back(line);
  }
  std::sort(lines.begin(), lines.end());
  for (const auto& l : lines) out += l + "\n";
  return out;
}

bool isEmptyDir(const std::string& dir) {
  return fs::is_directory(dir) && fs::is_empty(dir);
}

class TryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(git.running());
    git.Commit("owner/dusk", {{"velum.yaml", kManifest},
                              {"userChrome.css", "/* dusk chrome */\n"},
                              {"dawn/userChrome.css", "/* dawn chrome */\n"},
                              {"userContent.css", "/* dusk content */\n"},
                              {"user.js", "// theme prefs\n"},
                              {"icons/a.svg", "<svg/>"}});
    // The user's own profile and record of current themes.
    WriteTextFile(home / ".mozilla/firefox/abcd1234.default-release/prefs.js",
                  "user_pref(\"browser.startup.homepage_override.mstone\", \"128.0\");\n");
    WriteTextFile(home / ".mozilla/firefox/abcd1234.default-release/chrome/userChrome.css",
                  "/* the user's own */");
    WriteTextFile(home / ".config/velum/currently.yaml", "abcd1234.default-release: other/theme\n");
    writeFakeFirefox("firefox");
  }

  // A Firefox that answers --version, and otherwise writes its arguments,
  // the listing of the profile folder, the profile's userChrome.css and
  // prefs.js and its process id into the log folder, then sleeps for
  // FAKE_FIREFOX_SLEEP seconds (or exits with FAKE_FIREFOX_STATUS).
  void writeFakeFirefox(const std::string& name) {
    std::string script =
        "#!/bin/sh\n"
        "if [ \"$1\" = --version ]; then echo 'Mozilla Firefox 128.0.3'; exit 0; fi\n"
        "log='" +
        log.path() +
        "'\n"
        "printf '%s\\n' \"$@\" > \"$log/args\"\n"
        "(cd \"$2\" && find . | LC_ALL=C sort) > \"$log/listing\"\n"
        "cat \"$2/chrome/userChrome.css\" > \"$log/userChrome.css\"\n"
        "cat \"$2/prefs.js\" > \"$log/prefs.js\"\n"
        "echo $$ > \"$log/pid\"\n"
        "[ -n \"$FAKE_FIREFOX_STATUS\" ] && exit \"$FAKE_FIREFOX_STATUS\"\n"
        "exec sleep \"${FAKE_FIREFOX_SLEEP:-0}\"\n";
    std::string path = bin / name;
    WriteTextFile(path, script);
    ASSERT_EQ(chmod(path.c_str(), 0755), 0);
  }

  RunOptions run(std::map<std::string, std::string> more = {}) {
    RunOptions o{.home = home.path(),
                 .env = {{"VELUM_GIT_HOST", git.Base()},
                         {"PATH", bin.path() + ":" + GetPath()},
                         {"TMPDIR", tmp.path()},
                         {"DISPLAY", ":99"},
                         {"WAYLAND_DISPLAY", ""}}};
    for (const auto& [k, v] : more) o.env[k] = v;
    return o;
  }

  static std::string GetPath() {
    const char* p = std::getenv("PATH");
    return p ? p : "/usr/bin:/bin";
  }

  // The profile folder the fake Firefox was given.
  std::string startedProfile() {
    std::string args = ReadTextFile(log / "args");
    size_t start = args.find('\n');
    if (start == std::string::npos) return "";
    return args.substr(start + 1, args.find('\n', start + 1) - start - 1);
  }

  void expectUsersFilesUntouched(const std::string& before) {
    EXPECT_EQ(snapshot(home / ".mozilla"), before);
    EXPECT_EQ(ReadTextFile(home / ".config/velum/currently.yaml"),
              "abcd1234.default-release: other/theme\n");
  }

  GitServer git;
  TempDir home, bin, log, tmp;
};

TEST_F(TryTest, FirefoxStartsOnAThrowAwayProfileHoldingTheTheme) {
  const std::string before = snapshot(home / ".mozilla");
  // The options that choose the user's profiles do not apply.
  const std::string own = home / ".mozilla/firefox/abcd1234.default-release";
  auto r = RunVelum({"try", "owner/dusk", "dusk", "-a", "--profiles", own}, run());
  ASSERT_EQ(r.status, 0) << r.out << r.err;

  const std::string profile = startedProfile();
  EXPECT_EQ(ReadTextFile(log / "args"),
            "--profile\n" + profile + "\n--no-remote\n--new-instance\n");
  EXPECT_EQ(fs::path(profile).parent_path().string(), tmp.path());
  EXPECT_TRUE(fs::path(profile).filename().string().starts_with("velum.try-")) << profile;

  // When Firefox started, the theme was in the profile.
  EXPECT_EQ(ReadTextFile(log / "listing"),
            ".\n./chrome\n./chrome/icons\n./chrome/icons/a.svg\n./chrome/userChrome.css\n"
            "./chrome/userContent.css\n./prefs.js\n./user.js\n");
  EXPECT_EQ(ReadTextFile(log / "userChrome.css"), "/* dusk chrome */\n");
  std::string prefs = ReadTextFile(log / "prefs.js");
  EXPECT_NE(prefs.find("user_pref(\"toolkit.legacyUserProfileCustomizations.stylesheets\", true);"),
            std::string::npos)
      << prefs;
  EXPECT_NE(prefs.find("user_pref(\"browser.startup.homepage_override.mstone\", \"128.0.3\");"),
            std::string::npos)
      << prefs;

  // Afterwards it is gone, and nothing of the user's was read or written.
  EXPECT_FALSE(PathExists(profile));
  EXPECT_TRUE(isEmptyDir(tmp.path()));
  expectUsersFilesUntouched(before);

  std::string out = StripAnsi(r.out);
  EXPECT_EQ(out.find("Getting profiles"), std::string::npos) << out;
  EXPECT_NE(out.find("• Installing the theme\n"), std::string::npos) << out;
  EXPECT_NE(out.find("Enjoy"), std::string::npos) << out;
  EXPECT_TRUE(
      out.ends_with("• Starting Firefox with the theme\n"
                    "  • Waiting for you to close Firefox\n"
                    "• Removing the throw-away profile\n"))
      << out;
}

TEST_F(TryTest, KeepLeavesTheProfileAndPrintsItsPath) {
  const std::string before = snapshot(home / ".mozilla");
  auto r = RunVelum({"try", "--keep", "owner/dusk", "dawn"}, run());
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const std::string profile = startedProfile();
  EXPECT_TRUE(StripAnsi(r.out).ends_with("• Keeping the profile at " + profile + "\n")) << r.out;
  EXPECT_EQ(ReadTextFile(profile + "/chrome/userChrome.css"), "/* dawn chrome */\n");
  expectUsersFilesUntouched(before);
}

// On a terminal the variant and the hooks are asked for as use asks; a hook
// sees the throw-away profile and the version of the Firefox that opens it.
TEST_F(TryTest, PromptsAndHooksAsInUse) {
  git.Commit("owner/hooked",
             {{"velum.yaml",
               "name: hooked\nuserChrome: c.css\nrun:\n  before: echo before {{firefox_version}} "
               "{{{profile_path}}}\nvariants:\n  blue: {}\n  red: {}\n"},
              {"c.css", "c"}});
  auto r = RunVelumInTerminal({"try", "owner/hooked"}, run(),
                              {{"Show the manifest source?", "n\r"},
                               {"Install variant", std::string(kKeyDown) + kKeyEnter},
                               {"echo before 128.0", "y\r"}});
  ASSERT_EQ(r.status, 0) << r.stalled << "\n" << r.output;
  const std::string profile = startedProfile();
  EXPECT_NE(StripAnsi(r.output).find("before 128.0 " + profile + "\r\n"), std::string::npos)
      << r.output;
  EXPECT_EQ(ReadTextFile(log / "userChrome.css"), "c");
  EXPECT_TRUE(isEmptyDir(tmp.path()));
  EXPECT_EQ(ReadTextFile(home / ".config/velum/currently.yaml"),
            "abcd1234.default-release: other/theme\n");
}

// A Firefox that fails is reported; its profile goes all the same.
TEST_F(TryTest, FailingFirefoxIsReportedAndTheProfileGoes) {
  auto r = RunVelum({"try", "owner/dusk", "dusk"}, run({{"FAKE_FIREFOX_STATUS", "3"}}));
  EXPECT_EQ(r.status, 1);
  const std::string out = StripAnsi(r.out);
  EXPECT_NE(out.find("• while running " + bin.path() + "/firefox --profile " + startedProfile() +
                     " --no-remote --new-instance\n  • exit status 3\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("• Removing the throw-away profile\n"), std::string::npos) << out;
  EXPECT_TRUE(isEmptyDir(tmp.path()));
}

// No variant chosen (no terminal to ask on, and the theme names no default):
// nothing to look at, so Firefox is not started, the profile goes and the
// run fails, naming the variants.
TEST_F(TryTest, NothingInstalledStartsNoFirefox) {
  auto r = RunVelum({"try", "owner/dusk"}, run());
  ASSERT_EQ(r.status, 1) << r.out << r.err;
  EXPECT_FALSE(PathExists(log / "args"));
  EXPECT_TRUE(isEmptyDir(tmp.path()));
  std::string out = StripAnsi(r.out);
  EXPECT_NE(out.find("• Removing the throw-away profile\n"), std::string::npos) << out;
  EXPECT_NE(out.find("• no variant chosen: "), std::string::npos) << out;
  EXPECT_NE(out.find("(one of dawn, dusk)"), std::string::npos) << out;
}

TEST_F(TryTest, NoDisplayFailsAtOnce) {
  auto r = RunVelum({"try", "owner/dusk"}, run({{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}}));
  EXPECT_EQ(r.status, 1);
  std::string out = StripAnsi(r.out);
  EXPECT_NE(out.find("• no display to show Firefox on: "), std::string::npos) << out;
  EXPECT_NE(out.find("neither DISPLAY nor WAYLAND_DISPLAY is set"), std::string::npos) << out;
  EXPECT_EQ(out.find("Resolving"), std::string::npos) << out;
  EXPECT_FALSE(PathExists(log / "args"));
  EXPECT_TRUE(isEmptyDir(tmp.path()));

  // Either display will do.
  auto wayland =
      RunVelum({"try", "owner/dusk", "dusk"}, run({{"DISPLAY", ""}, {"WAYLAND_DISPLAY", "w-0"}}));
  EXPECT_EQ(wayland.status, 0) << wayland.out;
}

// Only firefox-esr on the search path: that one is started.
TEST_F(TryTest, FirefoxEsrWhenThereIsNoFirefox) {
  fs::remove(bin / "firefox");
  writeFakeFirefox("firefox-esr");
  // The tools velum and the fake need, without the system's own Firefox.
  TempDir tools;
  for (const char* tool : {"git", "bash", "sh", "find", "sort", "cat", "sleep"}) {
    auto found = FindProgram(tool);
    ASSERT_TRUE(found) << tool;
    fs::create_symlink(*found, tools / tool);
  }
  auto r =
      RunVelum({"try", "owner/dusk", "dusk"}, run({{"PATH", bin.path() + ":" + tools.path()}}));
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(ReadTextFile(log / "userChrome.css"), "/* dusk chrome */\n");
  EXPECT_TRUE(isEmptyDir(tmp.path()));

  fs::remove(bin / "firefox-esr");
  auto none = RunVelum({"try", "owner/dusk"}, run({{"PATH", bin.path() + ":" + tools.path()}}));
  EXPECT_EQ(none.status, 1);
  EXPECT_NE(StripAnsi(none.out).find("couldn't find firefox (or firefox-esr) on the search path"),
            std::string::npos)
      << none.out;
}

// --browser starts the browser it names, found under that browser's own
// program names, on a throw-away profile; Firefox is not started. A browser
// that is not installed is named in the error, before anything is made.
TEST_F(TryTest, BrowserStartsTheNamedBrowserInsteadOfFirefox) {
  writeFakeFirefox("zen-browser");
  TempDir firefoxLog;
  // A Firefox that leaves a mark when it is started at all.
  WriteTextFile(bin / "firefox", "#!/bin/sh\ntouch '" + firefoxLog.path() + "/started'\n");
  ASSERT_EQ(chmod((bin / "firefox").c_str(), 0755), 0);
  const std::string before = snapshot(home / ".mozilla");

  auto r = RunVelum({"try", "owner/dusk", "dusk", "--browser", "Zen"}, run());
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_FALSE(PathExists(firefoxLog / "started"));
  const std::string profile = startedProfile();
  EXPECT_TRUE(fs::path(profile).filename().string().starts_with("velum.try-")) << profile;
  EXPECT_EQ(ReadTextFile(log / "userChrome.css"), "/* dusk chrome */\n");
  // Zen's own version (its --version answers as the fake does) is no
  // Firefox version: the profile names none.
  EXPECT_NE(ReadTextFile(log / "prefs.js")
                .find("user_pref(\"browser.startup.homepage_override.mstone\", \"ignore\");"),
            std::string::npos);
  std::string out = StripAnsi(r.out);
  EXPECT_TRUE(
      out.ends_with("• Starting Zen with the theme\n"
                    "  • Waiting for you to close Zen\n"
                    "• Removing the throw-away profile\n"))
      << out;
  EXPECT_TRUE(isEmptyDir(tmp.path()));
  expectUsersFilesUntouched(before);

  struct Case {
    std::string browser, error;
  } failing[] = {
      {"librewolf",
       "couldn't find LibreWolf: is it installed? There is no librewolf on the search path"},
      {"librewolf,zen", "try starts one browser, and --browser names 2: librewolf, zen"},
      {"zne", "unknown browser \"zne\": did you mean zen?"},
  };
  for (const Case& c : failing) {
    auto failed = RunVelum({"try", "owner/dusk", "dusk", "--browser", c.browser}, run());
    EXPECT_EQ(failed.status, 1) << c.browser;
    std::string text = StripAnsi(failed.out);
    EXPECT_NE(text.find(c.error), std::string::npos) << text;
    EXPECT_EQ(text.find("Resolving"), std::string::npos) << text;
    EXPECT_TRUE(isEmptyDir(tmp.path())) << c.browser;
  }
  EXPECT_FALSE(PathExists(firefoxLog / "started"));
}

// Ctrl-C while Firefox runs: velum hands the interrupt on to Firefox, waits
// for it, removes the profile and then ends as interrupted.
TEST_F(TryTest, InterruptEndsFirefoxAndRemovesTheProfile) {
  const std::string before = snapshot(home / ".mozilla");
  std::vector<std::string> argStore = {VelumBinary(), "try", "owner/dusk", "dusk"};
  std::vector<std::string> envStore = VelumEnvironment(run({{"FAKE_FIREFOX_SLEEP", "60"}}));
  std::vector<char*> argv, envp;
  for (auto& a : argStore) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto& e : envStore) envp.push_back(e.data());
  envp.push_back(nullptr);
  const std::string outFile = log / "out";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()), 0);
  posix_spawn_file_actions_destroy(&actions);

  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!PathExists(log / "pid") && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_TRUE(PathExists(log / "pid")) << ReadTextFile(outFile);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the fake reaches its sleep
  const std::string profile = startedProfile();
  const pid_t firefox = std::stoi(ReadTextFile(log / "pid"));
  ASSERT_TRUE(PathExists(profile));

  ASSERT_EQ(kill(pid, SIGINT), 0);
  int status = 0;
  pid_t waited = 0;
  deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while ((waited = waitpid(pid, &status, WNOHANG)) == 0 &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (waited == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    FAIL() << "velum did not end after the interrupt:\n" << ReadTextFile(outFile);
  }
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
  // Firefox was ended and waited for before velum ended.
  EXPECT_EQ(kill(firefox, 0), -1);
  EXPECT_EQ(errno, ESRCH);
  EXPECT_FALSE(PathExists(profile));
  EXPECT_TRUE(isEmptyDir(tmp.path()));
  expectUsersFilesUntouched(before);
  EXPECT_TRUE(StripAnsi(ReadTextFile(outFile)).ends_with("• Removing the throw-away profile\n"))
      << ReadTextFile(outFile);
}

// A run killed while its throw-away profile exists leaves the profile
// behind; a later run removes it once it is an hour old, unless a live
// velum holds it or it was kept on purpose.
TEST_F(TryTest, LeftoverProfilesOfKilledRunsAreRemovedLater) {
  auto leftovers = [&] {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(tmp.path())) names.insert(e.path().string());
    return names;
  };
  const RunOptions killedAtFirstWrite =
      run({{"VELUM_TEST_KILL_AT", "1"}, {"VELUM_TEST_POINTS_UNDER", tmp.path()}});
  auto killed = RunVelum({"try", "owner/dusk", "dawn"}, killedAtFirstWrite);
  ASSERT_EQ(killed.status, -1) << killed.out << killed.err;
  ASSERT_EQ(leftovers().size(), 1u);
  const std::string old = *leftovers().begin();
  killed = RunVelum({"try", "owner/dusk", "dawn"}, killedAtFirstWrite);
  ASSERT_EQ(killed.status, -1) << killed.out << killed.err;
  auto two = leftovers();
  two.erase(old);
  const std::string young = *two.begin();

  ASSERT_EQ(RunVelum({"try", "--keep", "owner/dusk", "dawn"}, run()).status, 0);
  const std::string kept = startedProfile();
  // Held by a velum that is still running (here: this test).
  const std::string held = tmp / "velum.try-held01";
  WriteTextFile(held + "/prefs.js", "");
  ScopedEnv homeEnv("HOME", home.path());
  auto lock = FileLock::Acquire(ProfileLockPath(held));
  ASSERT_TRUE(lock.ok());

  const auto hourAndMore = fs::file_time_type::clock::now() - std::chrono::minutes(61);
  for (const std::string& path : {old, kept, held}) fs::last_write_time(path, hourAndMore);
  const std::string oldLock = ProfileLockPath(old);
  ASSERT_TRUE(PathExists(oldLock));

  auto r = RunVelum({"try", "owner/dusk", "dawn"}, run());
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_FALSE(PathExists(old));
  EXPECT_FALSE(PathExists(oldLock));
  EXPECT_TRUE(PathExists(young));
  EXPECT_TRUE(PathExists(kept + "/chrome/userChrome.css"));
  EXPECT_TRUE(PathExists(held + "/prefs.js"));
}

}  // namespace
}  // namespace velum
