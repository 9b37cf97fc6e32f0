#include "platform/process.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <csignal>

#include "platform/signals.h"

#include "support/testing.h"

namespace velum {
namespace {

using testing::TempDir;

void WriteTextFileOrDie(const std::string& path) {
  testing::WriteTextFile(path, "");
}

TEST(Process, CapturesBothStreamsInOrder) {
  auto r = RunProcess({.program = "bash", .args = {"-c", "echo out; echo err >&2; echo again"}});
  EXPECT_TRUE(r.ok()) << r.failure;
  EXPECT_EQ(r.output, "out\nerr\nagain\n");
  EXPECT_EQ(r.exitStatus, 0);
  EXPECT_TRUE(r.path.starts_with("/")) << r.path;
}

TEST(Process, ExitStatusAndStartFailure) {
  auto r = RunProcess({.program = "bash", .args = {"-c", "echo x; exit 3"}});
  EXPECT_FALSE(r.ok());
  EXPECT_TRUE(r.started);
  EXPECT_EQ(r.failure, "exit status 3");
  EXPECT_EQ(r.output, "x\n");

  auto missing = RunProcess({.program = "velum-no-such-program"});
  EXPECT_FALSE(missing.started);
  EXPECT_EQ(missing.path, "velum-no-such-program");
  EXPECT_EQ(missing.failure, "exec: \"velum-no-such-program\": executable file not found in $PATH");
}

TEST(Process, StdinIsEmptyAndEnvironmentAndFolderApply) {
  TempDir dir;
  auto r = RunProcess({.program = "bash",
                       .args = {"-c", "cat; pwd; echo $VELUM_X"},
                       .workdir = dir.path(),
                       .env = {{"VELUM_X", "42"}}});
  EXPECT_TRUE(r.ok());
  EXPECT_EQ(r.output, dir.path() + "\n42\n");
}

TEST(Process, StdinCanComeFromAFile) {
  TempDir dir;
  testing::WriteTextFile(dir / "in", "first line\nsecond\n");
  auto r = RunProcess({.program = "cat", .args = {"-"}, .inputFile = dir / "in"});
  EXPECT_TRUE(r.ok()) << r.failure;
  EXPECT_EQ(r.output, "first line\nsecond\n");
  auto missing = RunProcess({.program = "cat", .inputFile = dir / "missing"});
  EXPECT_FALSE(missing.ok());
}

TEST(Process, StderrCanBeDiscarded) {
  auto r = RunProcess(
      {.program = "bash", .args = {"-c", "echo out; echo err >&2"}, .captureStderr = false});
  EXPECT_EQ(r.output, "out\n");
}

// Two programs that can only finish together (each waits on a pipe the
// other opens), one that fails and one that is missing: every result in its
// place.
TEST(Process, SeveralRunAtTheSameTime) {
  TempDir dir;
  std::string there = dir / "there", back = dir / "back";
  ASSERT_EQ(testing::RunShell("mkfifo " + there + " " + back).status, 0);
  std::vector<ProcessResult> r = RunProcesses({
      {.program = "timeout", .args = {"20", "bash", "-c", "echo a > " + there + "; cat " + back}},
      {.program = "timeout", .args = {"20", "bash", "-c", "cat " + there + "; echo b > " + back}},
      {.program = "bash", .args = {"-c", "echo no; exit 4"}},
      {.program = "velum-no-such-program"},
  });
  ASSERT_EQ(r.size(), 4u);
  EXPECT_TRUE(r[0].ok()) << r[0].failure;
  EXPECT_EQ(r[0].output, "b\n");
  EXPECT_TRUE(r[1].ok()) << r[1].failure;
  EXPECT_EQ(r[1].output, "a\n");
  EXPECT_EQ(r[2].failure, "exit status 4");
  EXPECT_EQ(r[2].output, "no\n");
  EXPECT_FALSE(r[3].started);
  EXPECT_TRUE(RunProcesses({}).empty());
}

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

TEST(Process, OutputReachesTheCallbackWhileTheChildRuns) {
  // The child goes on only once the callback has seen its first line (or
  // gives up after ten seconds): it finishes early only if output streams.
  TempDir dir;
  std::string marker = dir / "seen";
  std::string streamed;
  auto r =
      RunProcess({.program = "bash",
                  .args = {"-c", "echo first; for i in $(seq 200); do [ -e " + marker +
                                     " ] && { echo second; exit 0; }; sleep 0.05; done; echo late"},
                  .onOutput = [&](std::string_view chunk) {
                    streamed += chunk;
                    if (streamed.find("first\n") != std::string::npos) WriteTextFileOrDie(marker);
                  }});
  EXPECT_TRUE(r.ok()) << r.failure;
  EXPECT_EQ(streamed, "first\nsecond\n");
  EXPECT_EQ(r.output, streamed);
}

TEST(Process, OnlyTheLastBytesAreKept) {
  constexpr size_t kCap = 1 << 20;
  size_t seen = 0;
  auto r = RunProcess({.program = "bash",
                       .args = {"-c", "head -c 60000000 /dev/zero; printf end"},
                       .onOutput = [&](std::string_view chunk) { seen += chunk.size(); },
                       .keepOutput = kCap});
  EXPECT_TRUE(r.ok()) << r.failure;
  EXPECT_EQ(seen, 60000003u);
  ASSERT_EQ(r.output.size(), kCap);
  EXPECT_EQ(r.output.substr(kCap - 4), std::string(1, '\0') + "end");
}

TEST(Process, BackgroundChildrenDoNotHoldTheCaller) {
  auto start = std::chrono::steady_clock::now();
  auto r = RunProcess(
      {.program = "bash", .args = {"-c", "sleep 20 & echo started"}, .untilMainExit = true});
  EXPECT_LT(secondsSince(start), 5.0);
  EXPECT_TRUE(r.ok()) << r.failure;
  EXPECT_EQ(r.output, "started\n");
}

TEST(Process, TheTickCanStopTheChildAndItsChildren) {
  int ticks = 0;
  auto start = std::chrono::steady_clock::now();
  auto r =
      RunProcess({.program = "bash", .args = {"-c", "sleep 30 | cat; echo never"}, .onTick = [&] {
                    return ++ticks < 3;
                  }});
  EXPECT_LT(secondsSince(start), 5.0);
  EXPECT_TRUE(r.stopped);
  EXPECT_EQ(r.failure, "stopped");
  EXPECT_EQ(ticks, 3);
  EXPECT_EQ(r.output, "");
}

TEST(Process, TicksComeWhileTheChildWritesWithoutPause) {
  int ticks = 0;
  auto start = std::chrono::steady_clock::now();
  auto r = RunProcess({.program = "bash",
                       .args = {"-c", "yes"},
                       .onTick = [&] { return ++ticks < 2; },
                       .keepOutput = 1 << 16});
  EXPECT_LT(secondsSince(start), 5.0);
  EXPECT_TRUE(r.stopped);
  EXPECT_LE(r.output.size(), 1u << 16);
}

TEST(ProcessDeathTest, AnInterruptIsPassedOnAndThenEndsTheCaller) {
  auto body = [] {
    ProcessResult r;
    {
      InterruptGuard guard;
      bool raised = false;
      r = RunProcess({.program = "bash",
                      .args = {"-c", "trap 'echo got INT; exit 5' INT; sleep 30; echo after"},
                      .onTick = [&] {
                        if (!raised) raise(SIGINT);
                        raised = true;
                        return true;
                      }});
      fprintf(stderr, "interrupted=%d failure=%s output=%s", r.interrupted, r.failure.c_str(),
              r.output.c_str());
    }
    fprintf(stderr, "not reached");
  };
  EXPECT_EXIT(body(), ::testing::KilledBySignal(SIGINT),
              "interrupted=1 failure=interrupted output=got INT\n$");
}

}  // namespace
}  // namespace velum
