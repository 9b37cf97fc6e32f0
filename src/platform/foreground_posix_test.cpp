#include "platform/foreground.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/process.h"
#include "support/testing.h"

namespace velum {
namespace {

using testing::PathExists;
using testing::TempDir;
using testing::WriteTextFile;

std::string bash() {
  return FindProgram("bash").value_or("/bin/bash");
}

TEST(Foreground, ExitStatusSignalAndStartFailure) {
  struct Case {
    std::string script;
    int exitStatus;
    int signal;
    std::string failure;
  };
  const Case cases[] = {
      {"exit 0", 0, 0, ""},
      {"exit 3", 3, 0, "exit status 3"},
      {"kill -TERM $$", -1, SIGTERM, "signal: terminated"},
  };
  for (const auto& c : cases) {
    auto r = RunInForeground(bash(), {"-c", c.script});
    EXPECT_TRUE(r.started) << c.script;
    EXPECT_EQ(r.exitStatus, c.exitStatus) << c.script;
    EXPECT_EQ(r.signal, c.signal) << c.script;
    EXPECT_EQ(r.failure, c.failure) << c.script;
  }
  auto missing = RunInForeground("/velum/no/such/program", {});
  EXPECT_FALSE(missing.started);
  EXPECT_FALSE(missing.ok());
  EXPECT_NE(missing.errorCode, 0);
}

TEST(Foreground, StandardInputIsEmpty) {
  TempDir dir;
  auto r = RunInForeground(bash(), {"-c", "cat > " + dir / "in"});
  EXPECT_TRUE(r.ok()) << r.failure;
  EXPECT_EQ(testing::ReadTextFile(dir / "in"), "");
}

// The program interrupts its parent (this test) and then sleeps: the
// interrupt ends the program, not the parent, which learns of it.
TEST(Foreground, InterruptIsHandedOnToTheProgram) {
  int received = 0;
  ForegroundResult r;
  {
    InterruptHold hold;
    r = RunInForeground(bash(), {"-c", "kill -INT $PPID; exec sleep 20"});
    received = hold.received();
  }
  EXPECT_EQ(received, SIGINT);
  EXPECT_EQ(r.signal, SIGINT);
  EXPECT_EQ(r.failure, "signal: interrupt");
}

TEST(Foreground, EndByInterruptEndsLikeTheSignal) {
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    InterruptHold hold;
    EndByInterrupt(SIGINT);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGINT);
}

TEST(Foreground, FolderRemovedAtExitUnlessKept) {
  TempDir dir;
  for (bool keep : {false, true}) {
    std::string folder = dir / (keep ? "kept" : "removed");
    WriteTextFile(folder + "/chrome/a.css", "a");
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      RemoveAtExit(folder);
      if (keep) CancelRemoveAtExit();
      std::exit(130);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_EQ(PathExists(folder), keep);
  }
}

}  // namespace
}  // namespace velum
