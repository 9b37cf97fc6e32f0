#include "platform/process.h"

#include <gtest/gtest.h>

#include "support/testing.h"

namespace velum {
namespace {

using testing::TempDir;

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

TEST(Process, StderrCanBeDiscarded) {
  auto r = RunProcess(
      {.program = "bash", .args = {"-c", "echo out; echo err >&2"}, .captureStderr = false});
  EXPECT_EQ(r.output, "out\n");
}

}  // namespace
}  // namespace velum
