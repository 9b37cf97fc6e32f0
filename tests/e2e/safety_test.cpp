// The user's files are never lost: failed, interrupted and concurrent runs
// leave a profile as it was, the originals from before velum are kept once
// and `restore` brings them back, and an unreadable currently.yaml is kept
// aside rather than emptied.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <thread>

#include "platform/fs.h"
#include "state/locks.h"
#include "support/git_server.h"
#include "support/testing.h"
#include "support/velum_terminal.h"

namespace velum {
namespace {

using namespace velum::testing;
namespace fs = std::filesystem;

const std::string kOwnChrome = "/* the user's own */";
const std::string kOwnUserJS = "// the user's own prefs\n";

class SafetyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(git.running());
    git.Commit("o/a", {{"velum.yaml", "name: a\nuserChrome: c.css\nuser.js: u.js\n"},
                       {"c.css", "/* a */"},
                       {"u.js", "// a\n"}});
    git.Commit("o/b", {{"velum.yaml", "name: b\nuserChrome: c.css\n"}, {"c.css", "/* b */"}});
  }

  // A profile with the user's own chrome folder and user.js.
  std::string ownProfile(const std::string& name, bool withPrefs = true) {
    std::string p = profiles / name;
    if (withPrefs) {
      WriteTextFile(p + "/prefs.js",
                    "user_pref(\"browser.startup.homepage_override.mstone\", \"128.0\");\n");
    }
    WriteTextFile(p + "/chrome/userChrome.css", kOwnChrome);
    WriteTextFile(p + "/chrome/img/x.png", "png");
    WriteTextFile(p + "/user.js", kOwnUserJS);
    return p;
  }

  RunOptions run() { return {.home = home.path(), .env = {{"VELUM_GIT_HOST", git.Base()}}}; }
  std::string registry() { return ReadTextFile(home / ".config/velum/currently.yaml"); }

  GitServer git;
  TempDir home;
  TempDir profiles;
};

TEST_F(SafetyTest, TwoFailedRunsChangeNothing) {
  git.Commit("o/noasset", {{"velum.yaml", "name: noasset\nuserChrome: c.css\nassets:\n  - x/*\n"},
                           {"c.css", "c"}});
  std::string p = ownProfile("abcd1234.default");
  auto before = SnapshotTree(p);
  for (int i = 0; i < 2; ++i) {
    auto r = RunVelum({"use", "o/noasset", "--profiles", p}, run());
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(StripAnsi(r.out).find("matches no files"), std::string::npos) << r.out;
    EXPECT_EQ(SnapshotTree(p), before) << "after failed run " << i + 1;
  }
}

TEST_F(SafetyTest, ChecksComeBeforeAnyChange) {
  struct Case {
    std::string name, manifest, error;
    bool secondWithoutPrefs = false;
  } cases[] = {
      {"missing asset", "userChrome: c.css\nassets:\n  - nothing.png\n", "not found"},
      {"missing stylesheet", "userChrome: gone.css\n", "couldn't install userChrome.css"},
      {"missing user.js", "userChrome: c.css\nuser.js: gone.js\n", "couldn't install user.js"},
      {"bad template", "userChrome: \"{{#os}}c.css\"\n", "couldn't install userChrome.css"},
      {"bad hook template", "userChrome: c.css\nrun:\n  after: \"echo {{#x}}\"\n",
       "while running post-install script"},
      {"hook without prefs.js", "userChrome: c.css\nrun:\n  before: echo hi\n",
       "while getting firefox version", true},
  };
  int n = 0;
  for (const Case& c : cases) {
    std::string repo = "o/check" + std::to_string(n++);
    git.Commit(repo,
               {{"velum.yaml", "name: " + repo.substr(2) + "\n" + c.manifest}, {"c.css", "c"}});
    TempDir folder;
    std::string first = folder / "aaaaaaaa.first";
    WriteTextFile(first + "/prefs.js", "");
    WriteTextFile(first + "/chrome/userChrome.css", kOwnChrome);
    WriteTextFile(first + "/chrome.bak/old.css", "old");
    WriteTextFile(first + "/user.js.bak", "// old\n");
    std::string second = folder / "bbbbbbbb.second";
    // Without prefs.js, times.json tells that the folder is a profile.
    WriteTextFile(second + (c.secondWithoutPrefs ? "/times.json" : "/prefs.js"), "");
    WriteTextFile(second + "/user.js", kOwnUserJS);
    auto before = SnapshotTree(folder.path());
    std::string oldRegistry = "other.profile: o/x\n";
    WriteTextFile(home / ".config/velum/currently.yaml", oldRegistry);

    auto r = RunVelum({"use", repo, "--profiles", first + "," + second}, run());
    EXPECT_EQ(r.status, 1) << c.name << "\n" << r.out;
    EXPECT_NE(StripAnsi(r.out).find(c.error), std::string::npos) << c.name << "\n" << r.out;
    EXPECT_EQ(SnapshotTree(folder.path()), before) << c.name;
    EXPECT_EQ(registry(), oldRegistry) << c.name;
  }
}

TEST_F(SafetyTest, OriginalsAreKeptOnceAndRestored) {
  std::string p = ownProfile("abcd1234.default");
  auto before = SnapshotTree(p);
  ASSERT_EQ(RunVelum({"use", "o/a", "--profiles", p}, run()).status, 0);
  EXPECT_EQ(ReadTextFile(p + "/before-velum/chrome/userChrome.css"), kOwnChrome);
  EXPECT_EQ(ReadTextFile(p + "/before-velum/user.js"), kOwnUserJS);
  EXPECT_EQ(ReadTextFile(p + "/chrome/userChrome.css"), "/* a */");
  auto r = RunVelum({"use", "o/b", "--profiles", p}, run());
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(ReadTextFile(p + "/chrome/userChrome.css"), "/* b */");
  EXPECT_EQ(ReadTextFile(p + "/chrome.bak/userChrome.css"), "/* a */");
  // The second installation did not touch the kept originals.
  EXPECT_EQ(ReadTextFile(p + "/before-velum/chrome/userChrome.css"), kOwnChrome);
  EXPECT_EQ(ReadTextFile(p + "/before-velum/user.js"), kOwnUserJS);
  for (const auto& [rel, content] : SnapshotTree(p)) {
    EXPECT_FALSE(rel.starts_with(".velum-tmp-")) << rel;
  }

  r = RunVelum({"restore", "--profiles", p}, run());
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(ReadTextFile(p + "/chrome/userChrome.css"), kOwnChrome);
  EXPECT_EQ(ReadTextFile(p + "/chrome/img/x.png"), "png");
  EXPECT_EQ(ReadTextFile(p + "/user.js"), kOwnUserJS);
  EXPECT_FALSE(PathExists(p + "/before-velum"));
  // velum's last theme is the backup now.
  EXPECT_EQ(ReadTextFile(p + "/chrome.bak/userChrome.css"), "/* b */");
  EXPECT_EQ(registry(), "");
  auto after = SnapshotTree(p);
  for (const auto& [rel, content] : before) EXPECT_EQ(after[rel], content) << rel;

  // A second restore finds nothing to do, and fails saying so.
  r = RunVelum({"restore", "--profiles", p}, run());
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(StripAnsi(r.out).find("has no velum theme applied"), std::string::npos) << r.out;
  EXPECT_EQ(ReadTextFile(p + "/chrome/userChrome.css"), kOwnChrome);
}

TEST_F(SafetyTest, RestoreAfterOneInstall) {
  std::string p = ownProfile("abcd1234.default");
  WriteTextFile(home / ".config/velum/currently.yaml", "other.profile: o/x\n");
  ASSERT_EQ(RunVelum({"use", "o/b", "--profiles", p}, run()).status, 0);
  EXPECT_EQ(ReadTextFile(p + "/user.js.bak"), kOwnUserJS);
  auto r = RunVelum({"restore", "--profiles", p}, run());
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(ReadTextFile(p + "/chrome/userChrome.css"), kOwnChrome);
  EXPECT_EQ(ReadTextFile(p + "/user.js"), kOwnUserJS);
  EXPECT_EQ(registry(), "other.profile: o/x\n");
}

TEST_F(SafetyTest, RestoreOfAProfileThatHadNoChrome) {
  std::string p = profiles / "abcd1234.default";
  WriteTextFile(p + "/prefs.js", "");
  ASSERT_EQ(RunVelum({"use", "o/a", "--profiles", p}, run()).status, 0);
  // Kept: that the profile had nothing.
  EXPECT_TRUE(fs::is_empty(p + "/before-velum"));
  ASSERT_EQ(RunVelum({"use", "o/b", "--profiles", p}, run()).status, 0);
  auto r = RunVelum({"restore", "-a", "--profiles-dir", profiles.path()}, run());
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_FALSE(PathExists(p + "/chrome"));
  EXPECT_FALSE(PathExists(p + "/user.js"));
  EXPECT_FALSE(PathExists(p + "/before-velum"));
  EXPECT_EQ(ReadTextFile(p + "/chrome.bak/userChrome.css"), "/* b */");
  EXPECT_EQ(registry(), "");
}

TEST_F(SafetyTest, RestoreAsksUnderAHeadingOfItsOwn) {
  std::string p = ownProfile("abcd1234.default");
  ASSERT_EQ(RunVelum({"use", "o/a", "--profiles", p}, run()).status, 0);
  auto r = RunVelumInTerminal({"restore", "--profiles-dir", profiles.path()}, run(),
                              {{"Select profiles", " \r"}});
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_NE(StripAnsi(r.output).find("Please select profiles to put back as they were"),
            std::string::npos)
      << r.output;
  EXPECT_EQ(ReadTextFile(p + "/chrome/userChrome.css"), kOwnChrome);
  EXPECT_EQ(registry(), "");
}

// Many theme READMEs tell users to rename chrome to chrome.bak: the user's
// own backups are kept with the other originals and come back too.
TEST_F(SafetyTest, TheUsersOwnBackupsAreKeptAndPutBack) {
  std::string p = ownProfile("abcd1234.default");
  WriteTextFile(p + "/chrome.bak/userChrome.css", "/* my older chrome */");
  WriteTextFile(p + "/user.js.bak", "// my older prefs\n");
  auto before = SnapshotTree(p);
  ASSERT_EQ(RunVelum({"use", "o/a", "--profiles", p}, run()).status, 0);
  ASSERT_EQ(RunVelum({"use", "o/b", "--profiles", p}, run()).status, 0);
  EXPECT_EQ(ReadTextFile(p + "/before-velum/chrome.bak/userChrome.css"), "/* my older chrome */");
  EXPECT_EQ(ReadTextFile(p + "/before-velum/user.js.bak"), "// my older prefs\n");
  auto r = RunVelum({"restore", "--profiles", p}, run());
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(SnapshotTree(p), before);
}

// Only velum's own temporary names are swept, and only in a profile that
// the run changes.
TEST_F(SafetyTest, LeftoversAreSweptOnlyWhereARunChangesTheProfile) {
  std::string p = ownProfile("abcd1234.default");
  auto old = fs::file_time_type::clock::now() - std::chrono::hours(2);
  for (const char* name : {".velum-tmp-123", ".velum-tmp-mine", ".velum-tmp-77"}) {
    WriteTextFile(p + "/" + name + "/x", "x");
    if (std::string(name) != ".velum-tmp-77") fs::last_write_time(p + "/" + name, old);
  }
  auto r = RunVelum({"restore", "--profiles", p}, run());
  ASSERT_EQ(r.status, 1) << r.out;  // nothing to restore, which it says
  EXPECT_NE(StripAnsi(r.out).find("has no velum theme applied"), std::string::npos) << r.out;
  EXPECT_TRUE(PathExists(p + "/.velum-tmp-123/x"));
  // An installation that fails its checks changes nothing, leftovers
  // included.
  git.Commit("o/broken", {{"velum.yaml", "name: broken\nuserChrome: gone.css\n"}});
  EXPECT_EQ(RunVelum({"use", "o/broken", "--profiles", p}, run()).status, 1);
  EXPECT_TRUE(PathExists(p + "/.velum-tmp-123/x"));

  ASSERT_EQ(RunVelum({"use", "o/a", "--profiles", p}, run()).status, 0);
  EXPECT_FALSE(PathExists(p + "/.velum-tmp-123"));
  EXPECT_TRUE(PathExists(p + "/.velum-tmp-mine/x"));
  EXPECT_TRUE(PathExists(p + "/.velum-tmp-77/x"));
}

// A profile with a record but nothing kept (installed by a velum that kept
// nothing): restore forgets the record and leaves the profile's files.
TEST_F(SafetyTest, RestoreWithNothingKeptMovesNothingAside) {
  std::string p = ownProfile("abcd1234.default");
  WriteTextFile(home / ".config/velum/currently.yaml", "abcd1234.default: o/a\n");
  auto before = SnapshotTree(p);
  auto r = RunVelum({"restore", "--profiles", p}, run());
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(StripAnsi(r.out).find("Nothing of profile Firefox default (abcd1234.default)'s own "
                                  "was kept"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(SnapshotTree(p), before);
  EXPECT_EQ(registry(), "");
}

// Starts velum without a terminal; returns its process id.
pid_t startVelum(const std::vector<std::string>& args, const RunOptions& options) {
  pid_t pid = StartVelum(args, options);
  EXPECT_GT(pid, 0);
  return pid;
}

int waitFor(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return 128 + WTERMSIG(status);
}

void commitBigTheme(GitServer& git, const std::string& repo, int files) {
  std::map<std::string, std::string> content = {
      {"velum.yaml", "name: " + repo.substr(2) +
                         "\nuserChrome: userChrome.css\nuser.js: user.js\nassets:\n  - icons/**\n"},
      {"userChrome.css", "/* big */"},
      {"user.js", "// big\n"}};
  for (int i = 0; i < files; ++i) {
    content["icons/" + std::to_string(i % 40) + "/" + std::to_string(i) + ".svg"] =
        std::string(500, 'x');
  }
  git.Commit(repo, content);
}

TEST_F(SafetyTest, InterruptedRunsPutTheProfileBack) {
  commitBigTheme(git, "o/big", 1500);
  std::string p = profiles / "abcd1234.default";
  const std::string oldRegistry = "other.profile: o/x\n";
  auto reset = [&] {
    fs::remove_all(p);
    ownProfile("abcd1234.default");
    WriteTextFile(home / ".config/velum/currently.yaml", oldRegistry);
  };
  const std::vector<std::string> args = {"use", "o/big", "--profiles", p};
  reset();
  auto before = SnapshotTree(p);
  // The first run fills the cache; the second, timed, is what the
  // interrupted runs repeat.
  ASSERT_EQ(waitFor(startVelum(args, run())), 0);
  reset();
  auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(waitFor(startVelum(args, run())), 0);
  auto installed = SnapshotTree(p);
  const std::string installedRegistry = registry();
  long whole = std::chrono::duration_cast<std::chrono::microseconds>(
                   std::chrono::steady_clock::now() - start)
                   .count();

  int stopped = 0;
  const int signals[] = {SIGINT, SIGTERM, SIGHUP};
  for (int i = 1; i < 12; ++i) {
    reset();
    int signal = signals[i % 3];
    pid_t pid = startVelum(args, run());
    usleep(static_cast<useconds_t>(whole * i / 12));
    kill(pid, signal);
    int status = waitFor(pid);
    if (status == 0) continue;  // it finished first
    ++stopped;
    EXPECT_EQ(status, 128 + signal) << "signal " << signal << " at step " << i;
    // Stopped before the theme was recorded: the profile is as it was.
    // Stopped after (showing the message, say): the installation is whole.
    if (registry() == oldRegistry) {
      EXPECT_EQ(SnapshotTree(p), before) << "signal " << signal << " at step " << i;
    } else {
      EXPECT_EQ(registry(), installedRegistry) << "at step " << i;
      EXPECT_EQ(SnapshotTree(p), installed) << "signal " << signal << " at step " << i;
    }
  }
  EXPECT_GT(stopped, 0);

  // The same command again installs the theme and keeps the user's files.
  reset();
  pid_t pid = startVelum(args, run());
  usleep(static_cast<useconds_t>(whole / 2));
  kill(pid, SIGINT);
  waitFor(pid);
  if (registry() != oldRegistry) reset();  // it got as far as recording
  auto r = RunVelum(args, run());
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(ReadTextFile(p + "/chrome/userChrome.css"), "/* big */");
  EXPECT_EQ(ReadTextFile(p + "/chrome.bak/userChrome.css"), kOwnChrome);
  EXPECT_EQ(ReadTextFile(p + "/before-velum/chrome/userChrome.css"), kOwnChrome);
  EXPECT_EQ(ReadTextFile(p + "/before-velum/user.js"), kOwnUserJS);
}

TEST_F(SafetyTest, TwoRunsOnOneProfileAtOnce) {
  std::string p = profiles / "abcd1234.default";
  for (int round = 0; round < 10; ++round) {
    fs::remove_all(p);
    fs::remove(home / ".config/velum/currently.yaml");
    ownProfile("abcd1234.default");
    pid_t first = startVelum({"use", "o/a", "--profiles", p}, run());
    pid_t second = startVelum({"use", "o/b", "--profiles", p}, run());
    EXPECT_EQ(waitFor(first), 0) << "round " << round;
    EXPECT_EQ(waitFor(second), 0) << "round " << round;
    EXPECT_EQ(ReadTextFile(p + "/before-velum/chrome/userChrome.css"), kOwnChrome) << round;
    EXPECT_EQ(ReadTextFile(p + "/before-velum/user.js"), kOwnUserJS) << round;
    std::string chrome = ReadTextFile(p + "/chrome/userChrome.css");
    std::string backup = ReadTextFile(p + "/chrome.bak/userChrome.css");
    // One ran after the other: the later one's theme is installed and
    // recorded, the earlier one's is the backup.
    if (chrome == "/* a */") {
      EXPECT_EQ(backup, "/* b */") << round;
      EXPECT_EQ(registry(), p + ": o/a\n") << round;
    } else {
      EXPECT_EQ(chrome, "/* b */") << round;
      EXPECT_EQ(backup, "/* a */") << round;
      EXPECT_EQ(registry(), p + ": o/b\n") << round;
    }
  }
}

TEST_F(SafetyTest, CacheClearWaitsForAnInstall) {
  commitBigTheme(git, "o/huge", 4000);
  std::string p = ownProfile("abcd1234.default");
  pid_t use = startVelum({"use", "o/huge", "--profiles", p}, run());
  // Clear the cache while the theme is being copied into the profile.
  for (int i = 0; i < 4000 && SnapshotTree(p).size() < 8; ++i) usleep(1000);
  auto clear = RunVelum({"cache", "clear"}, run());
  EXPECT_EQ(clear.status, 0) << clear.out;
  ASSERT_EQ(waitFor(use), 0);
  int icons = 0;
  for (auto it = fs::recursive_directory_iterator(p + "/chrome/icons");
       it != fs::recursive_directory_iterator(); ++it) {
    if (it->is_regular_file()) ++icons;
  }
  EXPECT_EQ(icons, 4000);
  EXPECT_EQ(registry(), p + ": o/huge\n");
  EXPECT_FALSE(PathExists(home / ".cache/velum/huge"));
}

TEST_F(SafetyTest, CtrlCAtAPromptStopsWithNothingChanged) {
  git.Commit("o/asking", {{"velum.yaml",
                           "name: asking\nuserChrome: c.css\nrun:\n  before: echo hi\n"
                           "  after: echo bye\nvariants:\n  blue: {}\n  red: {}\n"},
                          {"c.css", "c"}});
  struct Case {
    std::string name;
    std::vector<PtyStep> steps;
  } cases[] = {
      {"manifest source", {{"Show the manifest source?", kKeyCtrlC}}},
      {"profiles", {{"Show the manifest source?", "n\r"}, {"Select profiles", kKeyCtrlC}}},
      {"variant",
       {{"Show the manifest source?", "n\r"},
        {"Select profiles", " \r"},
        {"Install variant", kKeyCtrlC}}},
      {"pre-install hook",
       {{"Show the manifest source?", "n\r"},
        {"Select profiles", " \r"},
        {"Install variant", kKeyEnter},
        {"echo hi", kKeyCtrlC}}},
      {"post-install hook",
       {{"Show the manifest source?", "n\r"},
        {"Select profiles", " \r"},
        {"Install variant", kKeyEnter},
        {"echo hi", "y\r"},
        {"echo bye", kKeyCtrlC}}},
  };
  std::string p = ownProfile("abcd1234.default");
  const std::string oldRegistry = "other.profile: o/x\n";
  WriteTextFile(home / ".config/velum/currently.yaml", oldRegistry);
  auto before = SnapshotTree(profiles.path());
  for (const Case& c : cases) {
    auto r =
        RunVelumInTerminal({"use", "o/asking", "--profiles-dir", profiles.path()}, run(), c.steps);
    EXPECT_FALSE(r.stalled) << c.name << "\n" << r.output;
    EXPECT_EQ(r.status, 130) << c.name << "\n" << r.output;
    EXPECT_EQ(SnapshotTree(profiles.path()), before) << c.name;
    EXPECT_EQ(registry(), oldRegistry) << c.name;
  }
}

TEST_F(SafetyTest, AnUnreadableRegistryIsKeptAside) {
  std::string p = ownProfile("abcd1234.default");
  const std::string config = home / ".config/velum";
  const std::string bad = "zzzz0000.kept: o/kept\nthis line is: [not closed\n";
  WriteTextFile(config + "/currently.yaml", bad);
  auto r = RunVelum({"use", "o/a", "--profiles", p}, run());
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(StripAnsi(r.out).find(config + "/currently.yaml.unreadable"), std::string::npos)
      << r.out;
  EXPECT_EQ(ReadTextFile(config + "/currently.yaml.unreadable"), bad);
  EXPECT_EQ(registry(), p + ": o/a\n");

  // An unterminated quote is unreadable too; the earlier copy stays.
  const std::string quote = "abcd1234.default: \"o/a\n";
  WriteTextFile(config + "/currently.yaml", quote);
  r = RunVelum({"reapply", "--profiles-dir", profiles.path()}, run());
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(ReadTextFile(config + "/currently.yaml.unreadable"), bad);
  EXPECT_EQ(ReadTextFile(config + "/currently.yaml.unreadable.1"), quote);
  EXPECT_NE(StripAnsi(r.out).find("has no velum theme applied"), std::string::npos) << r.out;
}

TEST_F(SafetyTest, FirefoxRunningIsMentioned) {
  std::string p = ownProfile("abcd1234.default");
  fs::create_symlink("127.0.0.1:+" + std::to_string(getpid()), p + "/lock");
  auto r = RunVelum({"use", "o/a", "--profiles", p}, run());
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(StripAnsi(r.out).find("Firefox is running with profile Firefox default "
                                  "(abcd1234.default): the theme shows after it is restarted."),
            std::string::npos)
      << r.out;
}

// Runs velum with its output going to `outPath` as it comes, so that a test
// can watch it while the run goes on.
RunResult RunVelumInto(const std::vector<std::string>& args, const RunOptions& options,
                       const std::string& outPath) {
  auto quote = [](const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
  };
  std::string command = "exec env -i";
  for (const std::string& variable : VelumEnvironment(options)) command += " " + quote(variable);
  command += " " + quote(VelumBinary());
  for (const std::string& arg : args) command += " " + quote(arg);
  command += " </dev/null >" + quote(outPath) + " 2>&1";
  RunResult r = RunShell(command);
  r.out = ReadTextFile(outPath);
  return r;
}

// Holds a lock as another velum would, runs velum beside it, and lets go
// once velum says that it waits: velum waits, says why, and then does its
// work. (Letting go after a fixed time would pass without any waiting on a
// busy machine, where velum may not reach the lock that soon.)
TEST_F(SafetyTest, ASecondVelumWaitsAndSaysWhy) {
  std::string p = ownProfile("abcd1234.default");
  ScopedEnv homeEnv("HOME", home.path());
  struct Case {
    std::string lockPath;
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {ProfileLockPath(p),
       {"use", "o/a", "--profiles", p},
       "Waiting for another velum to finish with profile abcd1234.default"},
      {CacheLockPath(), {"cache", "clear"}, "Waiting for another velum to finish with the cache"},
  };
  for (const Case& c : cases) {
    fs::create_directories(fs::path(c.lockPath).parent_path());
    auto lock = FileLock::Acquire(c.lockPath);
    ASSERT_TRUE(lock.ok());
    RunResult r;
    std::atomic<bool> done = false;
    std::string outPath = home.path() + "/waiting-run.out";
    WriteTextFile(outPath, "");
    std::thread other([&] {
      r = RunVelumInto(c.args, run(), outPath);
      done = true;
    });
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!done && StripAnsi(ReadTextFile(outPath)).find(c.message) == std::string::npos &&
           std::chrono::steady_clock::now() < deadline) {
      usleep(50 * 1000);
    }
    EXPECT_FALSE(done) << "finished while the lock was held";
    { auto released = std::move(*lock); }
    other.join();
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(StripAnsi(r.out).find(c.message), std::string::npos) << r.out;
  }
  EXPECT_EQ(ReadTextFile(p + "/chrome/userChrome.css"), "/* a */");
}

}  // namespace
}  // namespace velum
