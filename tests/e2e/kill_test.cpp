// velum killed at any moment of an installation leaves the user's files
// whole: currently.yaml is the old or the new file, the profile's old chrome
// folder survives (as chrome or chrome.bak), a kept copy of the originals
// (chrome.before-velum, user.js.before-velum) is never partial, and the next
// run succeeds.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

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
  const std::string oldRegistry = "abcd1234.default: o/old\nother.profile: o/x\n";
  const std::string newRegistry = "abcd1234.default: o/big\nother.profile: o/x\n";
  // Without a record of the profile, its originals are also kept.
  const std::string unrecorded = "other.profile: o/x\n";
  const std::string unrecordedNew = "abcd1234.default: o/big\nother.profile: o/x\n";
  auto reset = [&](const std::string& registry = "abcd1234.default: o/old\nother.profile: o/x\n") {
    fs::remove_all(profile);
    WriteTextFile(profile + "/prefs.js", "");
    WriteTextFile(profile + "/chrome/mine.css", "the user's own");
    WriteTextFile(profile + "/user.js", "// the user's own\n");
    WriteTextFile(home / ".config/velum/currently.yaml", registry);
  };
  const std::vector<std::string> args = {"use", "o/big", "--profiles", profile};

  reset();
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
    if (PathExists(profile + "/chrome.before-velum")) {
      EXPECT_EQ(ReadTextFile(profile + "/chrome.before-velum/mine.css"), "the user's own")
          << "killed at " << at << "us: a partial copy of the originals";
    }
    if (PathExists(profile + "/user.js.before-velum")) {
      EXPECT_EQ(ReadTextFile(profile + "/user.js.before-velum"), "// the user's own\n")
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

}  // namespace
}  // namespace velum
