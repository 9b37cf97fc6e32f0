#include "platform/foreground.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>

#include "platform/fs.h"  // SystemReason
#include "platform/signals.h"

extern char** environ;

namespace velum {

namespace {

// The interrupts, which the program starts with the usual handling of.
constexpr int kInterrupts[] = {SIGINT, SIGTERM, SIGHUP};

std::string signalName(int signal) {
  std::string name = strsignal(signal);
  if (!name.empty()) name[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[0])));
  return name;
}

}  // namespace

ForegroundResult RunInForeground(const std::string& path, const std::vector<std::string>& args) {
  ForegroundResult result;
  std::vector<std::string> argStore;
  argStore.push_back(path);
  argStore.insert(argStore.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : argStore) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  // The child starts with the usual handling of interrupts, whatever velum
  // does with them meanwhile.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  for (int signal : kInterrupts) sigaddset(&defaults, signal);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);

  pid_t pid = 0;
  int rc = posix_spawn(&pid, path.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (rc != 0) {
    result.failure = "fork/exec " + path + ": " + SystemReason(rc);
    result.errorCode = rc;
    return result;
  }
  result.started = true;
  HandInterruptsTo(pid);

  int status = 0;
  int waited;
  while ((waited = waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
  }
  HandInterruptsTo(0);
  if (waited < 0) {
    result.failure = std::string("wait: ") + SystemReason(errno);
    result.errorCode = errno;
    return result;
  }
  if (WIFEXITED(status)) {
    result.exitStatus = WEXITSTATUS(status);
    if (result.exitStatus != 0) result.failure = "exit status " + std::to_string(result.exitStatus);
  } else if (WIFSIGNALED(status)) {
    result.signal = WTERMSIG(status);
    result.failure = "signal: " + signalName(result.signal);
  }
  return result;
}

}  // namespace velum
