// velum killed at any moment of an installation leaves the user's files
// whole: currently.yaml is the old or the new file, the profile's old chrome
// folder survives (as chrome or chrome.bak), the kept originals
// (before-velum) are never partial, and the next run succeeds. The same
// holds for `restore`, stopped at every change it makes to the file system
// (through velum's test points) by SIGKILL, SIGTERM, SIGINT or a failure:
// running it again puts the profile back exactly as it was before velum.
// Firefox may start between a stopped run and the next one: it then writes
// what the profile's user.js sets into prefs.js, and the user's own values
// of those preferences still come back. The same holds for switching to
// another theme and for `set`.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>

#include "support/firefox_start.h"
#include "support/git_server.h"
#include "support/testing.h"

namespace velum {
namespace {

using namespace velum::testing;
namespace fs = std::filesystem;

// Starts velum with the arguments and kills it after `micros` (or lets it
// finish when it is faster); returns how long it ran.
std::chrono::microseconds runAndKill(const std::vector<std::string>& args, const std::string& home,
                                     const std::string& gitHost, long micros) {
  auto start = std::chrono::steady_clock::now();
  pid_t pid = StartVelum(args, {.home = home, .env = {{"VELUM_GIT_HOST", gitHost}}});
  EXPECT_GT(pid, 0);
  int status = 0;
  if (micros >= 0) {
    auto deadline = start + std::chrono::microseconds(micros);
    while (std::chrono::steady_clock::now() < deadline) {
      if (waitpid(pid, &status, WNOHANG) == pid) {
        return std::chrono::duration_cast<std::chrono::microseconds>(
            std::chrono::steady_clock::now() - start);
      }
      usleep(200);
    }
    kill(pid, SIGKILL);
  }
  waitpid(pid, &status, 0);
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                               start);
}

TEST(KillSafety, InstallationKilledAtManyPoints) {
  GitServer git;
  ASSERT_TRUE(git.running());
  std::map<std::string, std::string> files = {
      {"velum.yaml",
       "name: big\nuserChrome: userChrome.css\nuser.js: user.js\nassets:\n  - icons/**\n"},
      {"userChrome.css", "/* big */"},
      {"user.js", "// big\n"}};
  for (int i = 0; i < 400; ++i)
    files["icons/" + std::to_string(i % 20) + "/" + std::to_string(i) + ".svg"] =
        std::string(2000, 'x');
  git.Commit("o/big", files);

  TempDir home, profiles;
  const std::string profile = profiles / "abcd1234.default";
  const std::string oldRegistry = profile + ": o/old\nother.profile: o/x\n";
  const std::string newRegistry = profile + ": o/big\nother.profile: o/x\n";
  // Without a record of the profile, its originals are also kept.
  const std::string unrecorded = "other.profile: o/x\n";
  const std::string unrecordedNew = profile + ": o/big\nother.profile: o/x\n";
  auto reset = [&](const std::string& registry) {
    fs::remove_all(profile);
    WriteTextFile(profile + "/prefs.js", "");
    WriteTextFile(profile + "/chrome/mine.css", "the user's own");
    WriteTextFile(profile + "/user.js", "// the user's own\n");
    WriteTextFile(home / ".config/velum/currently.yaml", registry);
  };
  const std::vector<std::string> args = {"use", "o/big", "--profiles", profile};

  reset(oldRegistry);
  auto whole = runAndKill(args, home.path(), git.Base(), -1);
  ASSERT_EQ(ReadTextFile(home / ".config/velum/currently.yaml"), newRegistry);

  const int points = 24;
  for (int i = 0; i < points; ++i) {
    const bool recorded = i % 2 == 0;
    reset(recorded ? oldRegistry : unrecorded);
    long at = static_cast<long>(whole.count()) * i / points;
    runAndKill(args, home.path(), git.Base(), at);
    std::string registry = ReadTextFile(home / ".config/velum/currently.yaml");
    if (recorded) {
      EXPECT_TRUE(registry == oldRegistry || registry == newRegistry)
          << "killed at " << at << "us:\n"
          << registry;
    } else {
      EXPECT_TRUE(registry == unrecorded || registry == unrecordedNew)
          << "killed at " << at << "us:\n"
          << registry;
    }
    // The kept originals are whole or not there.
    if (PathExists(profile + "/before-velum")) {
      EXPECT_EQ(ReadTextFile(profile + "/before-velum/chrome/mine.css"), "the user's own")
          << "killed at " << at << "us: a partial copy of the originals";
      EXPECT_EQ(ReadTextFile(profile + "/before-velum/user.js"), "// the user's own\n")
          << "killed at " << at << "us: a partial copy of the originals";
    }
    bool inChrome = PathExists(profile + "/chrome/mine.css") &&
                    ReadTextFile(profile + "/chrome/mine.css") == "the user's own";
    bool inBackup = PathExists(profile + "/chrome.bak/mine.css") &&
                    ReadTextFile(profile + "/chrome.bak/mine.css") == "the user's own";
    EXPECT_TRUE(inChrome || inBackup) << "killed at " << at << "us: the old chrome folder is lost";
    bool userJs = ReadTextFile(profile + "/user.js") == "// the user's own\n" ||
                  ReadTextFile(profile + "/user.js.bak") == "// the user's own\n";
    EXPECT_TRUE(userJs) << "killed at " << at << "us: the old user.js is lost";
  }

  // Whatever was left behind, the next run installs the theme.
  auto r = RunVelum(args, {.home = home.path(), .env = {{"VELUM_GIT_HOST", git.Base()}}});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(ReadTextFile(profile + "/chrome/userChrome.css"), "/* big */");
  EXPECT_EQ(ReadTextFile(home / ".config/velum/currently.yaml"), newRegistry);
}

// Every entry below a profile, leaving out the temporary entries a killed
// run leaves (they are removed after an hour).
std::map<std::string, std::string> profileSnapshot(const std::string& root) {
  return SnapshotTree(root, ".velum-tmp-");
}

std::string describe(const std::map<std::string, std::string>& tree) {
  std::string out;
  for (const auto& [rel, content] : tree) out += rel + " = " + content + "\n";
  return out;
}

// How a run is stopped at a test point: a signal, or (0) a failure of the
// change itself.
struct Stop {
  const char* name;
  int signal;
};
const Stop kStops[] = {
    {"SIGKILL", SIGKILL}, {"SIGTERM", SIGTERM}, {"SIGINT", SIGINT}, {"failure", 0}};

class KillPoints : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"a", "b"}) {
      std::string t = themes / name;
      WriteTextFile(t + "/velum.yaml", std::string("name: ") + name +
                                           "\nuserChrome: c.css\nuser.js: u.js\nassets:\n"
                                           "  - icons/*\n");
      WriteTextFile(t + "/c.css", std::string("/* ") + name + " */");
      WriteTextFile(t + "/u.js", std::string("// ") + name + "\nuser_pref(\"t." + name + "\", " +
                                     (name == std::string("a") ? "true" : "\"x\"") + ");\n");
      WriteTextFile(t + "/icons/x.svg", name);
    }
    // A theme with options: two switches its stylesheet tests, one of them
    // set by its user.js.
    std::string t = themes / "s";
    WriteTextFile(t + "/velum.yaml", "name: s\nuserChrome: c.css\nuser.js: u.js\n");
    WriteTextFile(t + "/c.css",
                  "@media (-moz-bool-pref: \"t.a\") { #nav-bar { order: 1 } }\n"
                  "@media (-moz-bool-pref: \"t.free\") { #nav-bar { order: 2 } }\n");
    WriteTextFile(t + "/u.js", "user_pref(\"t.a\", true);\n");
    profile = profiles / "abcd1234.default";
  }

  // The user's profile before velum: a chrome folder with a link in it,
  // user.js and the user's own backups of both.
  void ownProfile() {
    fs::remove_all(profile);
    // The user's own values of preferences that the themes set.
    WriteTextFile(profile + "/prefs.js",
                  "// Mozilla User Preferences\n\nuser_pref(\"t.a\", false);\n"
                  "user_pref(\"t.free\", false);\n"
                  "user_pref(\"toolkit.legacyUserProfileCustomizations.stylesheets\", false);\n");
    WriteTextFile(profile + "/chrome/userChrome.css", "/* mine */");
    WriteTextFile(profile + "/chrome/img/x.png", "png");
    fs::create_symlink("img/x.png", profile + "/chrome/link.png");
    WriteTextFile(profile + "/chrome.bak/userChrome.css", "/* my older */");
    WriteTextFile(profile + "/user.js", "// mine\n");
    WriteTextFile(profile + "/user.js.bak", "// my older\n");
    WriteTextFile(registryPath(), kRegistry);
  }

  std::string registryPath() { return home / ".config/velum/currently.yaml"; }

  // A restore that put the profile back, or found nothing of velum's left
  // to take back (a run stopped before it changed anything), which it says.
  static bool restoredOrNothingLeft(const RunResult& r) {
    return r.status == 0 ||
           (r.status == 1 && StripAnsi(r.out).find("nothing was restored") != std::string::npos);
  }

  RunResult velum(const std::vector<std::string>& args) {
    return RunVelum(args, {.home = home.path()});
  }

  // The run stopped at its `point`th change below the profiles or the
  // configuration folder; `reached` tells whether it got that far.
  RunResult velumStoppedAt(const std::vector<std::string>& args, int point, const Stop& stop,
                           bool& reached) {
    std::map<std::string, std::string> env = {
        {"VELUM_TEST_POINTS_UNDER", profiles.path() + ":" + (home / ".config/velum")}};
    if (stop.signal != 0) {
      env["VELUM_TEST_KILL_AT"] = std::to_string(point);
      env["VELUM_TEST_KILL_SIGNAL"] = std::to_string(stop.signal);
    } else {
      env["VELUM_TEST_FAIL_AT"] = std::to_string(point);
    }
    RunResult r = RunVelum(args, {.home = home.path(), .env = env});
    reached = r.err.find("velum test point " + std::to_string(point) + ":") != std::string::npos;
    return r;
  }

  std::vector<std::string> use(const char* theme) { return {"use", themes / theme, "-p", profile}; }
  std::vector<std::string> restore() { return {"restore", "-p", profile}; }
  std::vector<std::string> set() { return {"set", "-p", profile, "t.a=off", "t.free=on"}; }

  // Firefox starts after a stopped run (killed, or failed on a write)
  // before velum runs again.
  static bool firefoxStartsAfter(const Stop& stop) {
    return stop.signal == SIGKILL || stop.signal == 0;
  }

  // The profile and currently.yaml as they are, to start each stopped run
  // from.
  void save() {
    fs::remove_all(savedDir / "profile");
    fs::copy(profile, savedDir / "profile",
             fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    savedRegistry = ReadTextFile(registryPath());
    savedOptions = PathExists(optionsPath()) ? ReadTextFile(optionsPath()) : "";
    // What velum noted it installed: the files it compares with, to tell
    // its own changes from the user's.
    fs::remove_all(savedDir / "installed");
    if (fs::exists(installedPath())) {
      fs::copy(installedPath(), savedDir / "installed", fs::copy_options::recursive);
    }
  }
  void load() {
    fs::remove_all(profile);
    fs::copy(savedDir / "profile", profile,
             fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    WriteTextFile(registryPath(), savedRegistry);
    fs::remove(optionsPath());
    if (!savedOptions.empty()) WriteTextFile(optionsPath(), savedOptions);
    fs::remove_all(installedPath());
    if (fs::exists(savedDir / "installed")) {
      fs::copy(savedDir / "installed", installedPath(), fs::copy_options::recursive);
    }
  }
  std::string optionsPath() { return home / ".config/velum/options.yaml"; }
  std::string installedPath() { return home / ".config/velum/installed"; }

  static constexpr const char* kRegistry = "other.profile: o/x\n";
  TempDir home, profiles, themes, savedDir;
  std::string profile, savedRegistry, savedOptions;
};

// The first installation into a profile stopped anywhere, then either
// `restore` or the same installation again, another theme and `restore`:
// the profile ends as it was before velum, byte for byte.
TEST_F(KillPoints, FirstUseStoppedAnywhereThenRestored) {
  ownProfile();
  const auto before = profileSnapshot(profile);
  for (const Stop& stop : kStops) {
    int point = 1;
    for (;; ++point) {
      ownProfile();
      bool reached = false;
      RunResult r = velumStoppedAt(use("a"), point, stop, reached);
      if (!reached) {
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        break;
      }
      std::string at = std::string(stop.name) + " at " + r.err;
      if (stop.signal == SIGKILL) EXPECT_EQ(r.status, -1) << at;
      if (stop.signal == SIGTERM || stop.signal == SIGINT) {
        EXPECT_EQ(r.status, 128 + stop.signal) << at << r.out;
      }
      // The user's own chrome folder is somewhere, whole.
      bool found = false;
      for (const char* where : {"/chrome", "/chrome.bak", "/before-velum/chrome"}) {
        if (PathExists(profile + where + "/userChrome.css") &&
            ReadTextFile(profile + where + "/userChrome.css") == "/* mine */") {
          found = true;
        }
      }
      EXPECT_TRUE(found) << at << describe(profileSnapshot(profile));
      if (firefoxStartsAfter(stop)) FirefoxStarts(profile);

      if (point % 2 == 0) {
        // Installed again, then another theme: a later installation never
        // takes the place of the kept originals.
        RunResult again = velum(use("a"));
        ASSERT_EQ(again.status, 0) << at << again.out;
        EXPECT_EQ(ReadTextFile(profile + "/chrome/userChrome.css"), "/* a */") << at;
        FirefoxStarts(profile);
        ASSERT_EQ(velum(use("b")).status, 0) << at;
        FirefoxStarts(profile);
      }
      RunResult restored = velum(restore());
      ASSERT_TRUE(restoredOrNothingLeft(restored)) << at << restored.out;
      EXPECT_EQ(profileSnapshot(profile), before)
          << at << describe(profileSnapshot(profile)) << restored.out;
      EXPECT_EQ(ReadTextFile(registryPath()), kRegistry) << at;
    }
    EXPECT_GT(point, 10) << stop.name << ": too few points to be the whole installation";
  }
}

// `restore` stopped anywhere (a kill, an interrupt, a failed write of
// currently.yaml or of the profile) and run again, or followed by an
// installation and then run again, puts the profile back exactly as it was
// before velum; a third run changes nothing.
TEST_F(KillPoints, RestoreStoppedAnywhereThenRetried) {
  ownProfile();
  const auto before = profileSnapshot(profile);
  ASSERT_EQ(velum(use("a")).status, 0);
  FirefoxStarts(profile);
  ASSERT_EQ(velum(use("b")).status, 0);
  FirefoxStarts(profile);
  TempDir saved;
  const std::string installed = saved / "installed";
  fs::copy(profile, installed, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
  const std::string installedRegistry = ReadTextFile(registryPath());
  ASSERT_NE(installedRegistry, kRegistry);

  for (const Stop& stop : kStops) {
    int point = 1;
    for (;; ++point) {
      fs::remove_all(profile);
      fs::copy(installed, profile, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
      WriteTextFile(registryPath(), installedRegistry);
      bool reached = false;
      RunResult r = velumStoppedAt(restore(), point, stop, reached);
      if (!reached) {
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        break;
      }
      std::string at = std::string(stop.name) + " at " + r.err;
      if (stop.signal == SIGKILL) EXPECT_EQ(r.status, -1) << at;
      if (firefoxStartsAfter(stop)) FirefoxStarts(profile);

      if (point % 2 == 1) {
        // An installation right after the stopped restore: the user's
        // files stay kept, and the next restore brings them back.
        RunResult used = velum(use("a"));
        ASSERT_EQ(used.status, 0) << at << used.out;
        EXPECT_EQ(ReadTextFile(profile + "/chrome/userChrome.css"), "/* a */") << at;
        if (firefoxStartsAfter(stop)) FirefoxStarts(profile);
      }
      RunResult again = velum(restore());
      ASSERT_TRUE(restoredOrNothingLeft(again)) << at << again.out;
      EXPECT_EQ(profileSnapshot(profile), before)
          << at << describe(profileSnapshot(profile)) << again.out;
      EXPECT_EQ(ReadTextFile(registryPath()), kRegistry) << at;

      // Nothing is left to restore: the run says so and fails.
      RunResult third = velum(restore());
      EXPECT_EQ(third.status, 1) << at << third.out;
      EXPECT_NE(StripAnsi(third.out).find("has no velum theme applied"), std::string::npos)
          << at << third.out;
      EXPECT_EQ(profileSnapshot(profile), before) << at;

      if (point % 4 == 0) {
        // A later installation and restore still find the user's own files.
        ASSERT_EQ(velum(use("a")).status, 0) << at;
        ASSERT_EQ(velum(restore()).status, 0) << at;
        EXPECT_EQ(profileSnapshot(profile), before) << at;
      }
    }
    EXPECT_GT(point, 5) << stop.name << ": too few points to be the whole restore";
  }
}

// Switching to another theme stopped anywhere, Firefox started, then the
// switch run again (or, on every other point, `restore` at once): the
// profile ends with the other theme, and restore gives back the user's own
// files and preferences byte for byte.
TEST_F(KillPoints, SwitchStoppedAnywhereThenRetried) {
  ownProfile();
  const auto before = profileSnapshot(profile);
  ASSERT_EQ(velum(use("a")).status, 0);
  FirefoxStarts(profile);
  save();
  for (const Stop& stop : kStops) {
    int point = 1;
    for (;; ++point) {
      load();
      bool reached = false;
      RunResult r = velumStoppedAt(use("b"), point, stop, reached);
      if (!reached) {
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        break;
      }
      std::string at = std::string(stop.name) + " at " + r.err;
      if (firefoxStartsAfter(stop)) FirefoxStarts(profile);
      if (point % 2 == 0) {
        RunResult again = velum(use("b"));
        ASSERT_EQ(again.status, 0) << at << again.out;
        EXPECT_EQ(ReadTextFile(profile + "/chrome/userChrome.css"), "/* b */") << at;
        FirefoxStarts(profile);
      }
      RunResult restored = velum(restore());
      ASSERT_EQ(restored.status, 0) << at << restored.out;
      EXPECT_EQ(profileSnapshot(profile), before)
          << at << describe(profileSnapshot(profile)) << restored.out;
      EXPECT_EQ(ReadTextFile(registryPath()), kRegistry) << at;
    }
    EXPECT_GT(point, 10) << stop.name << ": too few points to be the whole switch";
  }
}

// `set` stopped anywhere, Firefox started, then `set` run again (or, on
// every other point, `restore` at once): restore gives back the user's own
// values of the options set.
TEST_F(KillPoints, SetStoppedAnywhereThenRetried) {
  ownProfile();
  const auto before = profileSnapshot(profile);
  ASSERT_EQ(velum({"use", themes / "s", "-p", profile}).status, 0);
  FirefoxStarts(profile);
  save();
  for (const Stop& stop : kStops) {
    int point = 1;
    for (;; ++point) {
      load();
      bool reached = false;
      RunResult r = velumStoppedAt(set(), point, stop, reached);
      if (!reached) {
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        break;
      }
      std::string at = std::string(stop.name) + " at " + r.err;
      if (firefoxStartsAfter(stop)) FirefoxStarts(profile);
      if (point % 2 == 0) {
        RunResult again = velum(set());
        ASSERT_EQ(again.status, 0) << at << again.out;
        FirefoxStarts(profile);
        std::string prefs = ReadTextFile(profile + "/prefs.js");
        EXPECT_NE(prefs.find("user_pref(\"t.a\", false);"), std::string::npos) << at << prefs;
      }
      RunResult restored = velum(restore());
      ASSERT_EQ(restored.status, 0) << at << restored.out;
      EXPECT_EQ(profileSnapshot(profile), before)
          << at << describe(profileSnapshot(profile)) << restored.out;
      EXPECT_EQ(ReadTextFile(registryPath()), kRegistry) << at;
      EXPECT_FALSE(PathExists(optionsPath()) &&
                   ReadTextFile(optionsPath()).find("abcd1234") != std::string::npos)
          << at;
    }
    EXPECT_GT(point, 3) << stop.name << ": too few points to be the whole of set";
  }
}

// A switch of two profiles stopped anywhere: their records are written
// together once both are in place, so a run stopped between the two, or
// inside that one writing, leaves profiles with the new theme still
// recorded with the old one. Running it again puts the new theme into both
// without taking velum's own files for changes made by hand, and records
// both.
TEST_F(KillPoints, SwitchOfTwoProfilesStoppedAnywhereThenRetried) {
  ownProfile();
  const std::string second = profiles / "efgh5678.default";
  WriteTextFile(second + "/prefs.js", "// Mozilla User Preferences\n");
  const std::string both = profile + "," + second;
  ASSERT_EQ(velum({"use", themes / "a", "-p", both}).status, 0);
  const std::string saved = savedDir / "profiles", savedConfig = savedDir / "config";
  const std::string config = home / ".config/velum";
  fs::remove_all(saved);
  fs::remove_all(savedConfig);
  fs::copy(profiles.path(), saved, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
  fs::copy(config, savedConfig, fs::copy_options::recursive);
  for (const Stop& stop : kStops) {
    int point = 1;
    for (;; ++point) {
      fs::remove_all(profiles.path());
      fs::remove_all(config);
      fs::copy(saved, profiles.path(),
               fs::copy_options::recursive | fs::copy_options::copy_symlinks);
      fs::copy(savedConfig, config, fs::copy_options::recursive);
      bool reached = false;
      RunResult r = velumStoppedAt({"use", themes / "b", "-p", both}, point, stop, reached);
      if (!reached) {
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        break;
      }
      std::string at = std::string(stop.name) + " at " + r.err;
      RunResult again = velum({"use", themes / "b", "-p", both});
      ASSERT_EQ(again.status, 0) << at << again.out;
      EXPECT_EQ(StripAnsi(again.out).find("changed by hand"), std::string::npos) << at << again.out;
      std::string registry = ReadTextFile(registryPath());
      for (const std::string& p : {profile, second}) {
        EXPECT_EQ(ReadTextFile(p + "/chrome/userChrome.css"), "/* b */") << at;
        EXPECT_NE(registry.find(p + ": " + (themes / "b")), std::string::npos) << at << registry;
      }
    }
    EXPECT_GT(point, 10) << stop.name << ": too few points to be the whole switch";
  }
}

}  // namespace
}  // namespace velum
