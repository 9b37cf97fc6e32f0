#include "platform/process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>

#include "base/text.h"
#include "platform/env.h"
#include "platform/fs.h"
#include "platform/signals.h"

extern char** environ;

namespace velum {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kTickMillis = 200;
// How long a child gets to end after a passed-on signal before it is killed.
constexpr auto kGraceAfterSignal = std::chrono::seconds(3);

// The output kept so far, at most `cap` bytes of it once finished.
void keep(std::string& output, std::string_view chunk, size_t cap) {
  if (cap == 0) return;
  output.append(chunk);
  if (output.size() / 2 > cap) output.erase(0, output.size() - cap);
}

bool isExecutableFile(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::optional<std::string> FindProgram(const std::string& name) {
  if (name.empty()) return std::nullopt;
  if (name.find('/') != std::string::npos) {
    if (isExecutableFile(name)) return name;
    return std::nullopt;
  }
  for (const auto& dir : Split(GetEnvText("PATH"), ":")) {
    std::string candidate = (dir.empty() ? std::string(".") : dir) + "/" + name;
    if (isExecutableFile(candidate)) return candidate;
  }
  return std::nullopt;
}

namespace {

struct Spawned {
  pid_t pid = 0;
  int output = -1;  // the read end of the child's output, non-blocking
};

// Starts the child in a process group of its own, its standard input on
// /dev/null and its output on a pipe; on failure, says why in `result`.
// The caller holds an InterruptGuard.
std::optional<Spawned> spawnChild(const ProcessSpec& spec, ProcessResult& result) {
  auto found = FindProgram(spec.program);
  result.path = found.value_or(spec.program);
  if (!found) {
    result.failure = "exec: \"" + spec.program + "\": executable file not found in $PATH";
    result.errorCode = ENOENT;
    return std::nullopt;
  }

  std::vector<std::string> envStore;
  for (char** e = environ; e && *e; ++e) {
    std::string entry = *e;
    bool replaced = false;
    for (const auto& [k, v] : spec.env) {
      if (entry.compare(0, k.size() + 1, k + "=") == 0) replaced = true;
    }
    if (!replaced) envStore.push_back(std::move(entry));
  }
  for (const auto& [k, v] : spec.env) envStore.push_back(k + "=" + v);
  std::vector<char*> envp;
  for (auto& e : envStore) envp.push_back(e.data());
  envp.push_back(nullptr);

  std::vector<std::string> argStore;
  argStore.push_back(spec.program);
  for (const auto& a : spec.args) argStore.push_back(a);
  std::vector<char*> argv;
  for (auto& a : argStore) argv.push_back(a.data());
  argv.push_back(nullptr);

  int pipefd[2];
  if (pipe2(pipefd, O_CLOEXEC) != 0) {
    result.failure = std::string("pipe: ") + SystemReason(errno);
    result.errorCode = errno;
    return std::nullopt;
  }

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(
      &actions, 0, spec.inputFile.empty() ? "/dev/null" : spec.inputFile.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipefd[1], 1);
  if (spec.captureStderr) {
    posix_spawn_file_actions_adddup2(&actions, pipefd[1], 2);
  } else {
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  }
  if (!spec.workdir.empty()) posix_spawn_file_actions_addchdir_np(&actions, spec.workdir.c_str());
  // Nothing else this process holds open reaches the child (nor whatever it
  // leaves running).
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);

  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attr, 0);

  pid_t pid = 0;
  int rc = posix_spawn(&pid, result.path.c_str(), &actions, &attr, argv.data(), envp.data());
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  close(pipefd[1]);
  if (rc != 0) {
    close(pipefd[0]);
    result.failure = "fork/exec " + result.path + ": " + SystemReason(rc);
    result.errorCode = rc;
    return std::nullopt;
  }
  result.started = true;
  fcntl(pipefd[0], F_SETFL, fcntl(pipefd[0], F_GETFL) | O_NONBLOCK);
  return Spawned{.pid = pid, .output = pipefd[0]};
}

// Fills in why a child that was waited for did not succeed.
void noteEnd(ProcessResult& result, int status) {
  if (result.interrupted) {
    result.failure = "interrupted";
    return;
  }
  if (result.stopped) {
    result.failure = "stopped";
    return;
  }
  if (WIFEXITED(status)) {
    result.exitStatus = WEXITSTATUS(status);
    if (result.exitStatus != 0) result.failure = "exit status " + std::to_string(result.exitStatus);
  } else if (WIFSIGNALED(status)) {
    result.failure = std::string("signal: ") + strsignal(WTERMSIG(status));
    if (!result.failure.empty()) {
      size_t at = std::string("signal: ").size();
      result.failure[at] =
          static_cast<char>(std::tolower(static_cast<unsigned char>(result.failure[at])));
    }
  }
}

}  // namespace

ProcessResult RunProcess(const ProcessSpec& spec) {
  ProcessResult result;
  InterruptGuard guard;
  std::optional<Spawned> spawned = spawnChild(spec, result);
  if (!spawned) return result;
  const pid_t pid = spawned->pid;
  const int out = spawned->output;

  int status = 0;
  bool reaped = false;
  bool open = true;
  std::optional<Clock::time_point> signalledAt;
  auto nextTick = Clock::now() + std::chrono::milliseconds(kTickMillis);
  char buf[65536];
  while (open) {
    pollfd p{.fd = out, .events = POLLIN, .revents = 0};
    (void)poll(&p, 1, kTickMillis);
    // A bounded number of reads, so that a child that writes without pause
    // still gets its ticks and interrupts looked at.
    for (int reads = 0; reads < 16; ++reads) {
      ssize_t n = read(out, buf, sizeof buf);
      if (n > 0) {
        std::string_view chunk(buf, static_cast<size_t>(n));
        keep(result.output, chunk, spec.keepOutput);
        if (spec.onOutput) spec.onOutput(chunk);
        continue;
      }
      if (n == 0) open = false;
      if (n < 0 && errno == EINTR) continue;
      break;  // EOF, EAGAIN or an error
    }
    if (!open) break;

    if (int sig = PendingInterrupt(); sig != 0 && !signalledAt) {
      result.interrupted = true;
      kill(-pid, sig);
      signalledAt = Clock::now();
    }
    if (spec.onTick && !result.stopped && Clock::now() >= nextTick) {
      nextTick = Clock::now() + std::chrono::milliseconds(kTickMillis);
      if (!spec.onTick()) {
        result.stopped = true;
        kill(-pid, SIGKILL);
      }
    }
    if (signalledAt && Clock::now() - *signalledAt > kGraceAfterSignal) kill(-pid, SIGKILL);
    // Once the child is gone, whatever it left behind may hold the output
    // open for as long as it likes: stop reading when asked to, or when the
    // child was stopped or interrupted.
    if (spec.untilMainExit || result.stopped || signalledAt) {
      if (waitpid(pid, &status, WNOHANG) == pid) {
        reaped = true;
        while (true) {
          ssize_t n = read(out, buf, sizeof buf);
          if (n < 0 && errno == EINTR) continue;
          if (n <= 0) break;
          std::string_view chunk(buf, static_cast<size_t>(n));
          keep(result.output, chunk, spec.keepOutput);
          if (spec.onOutput) spec.onOutput(chunk);
        }
        break;
      }
    }
  }
  close(out);
  if (result.output.size() > spec.keepOutput) {
    result.output.erase(0, result.output.size() - spec.keepOutput);
  }

  while (!reaped && waitpid(pid, &status, 0) < 0) {
    if (errno == EINTR) {
      if (int sig = PendingInterrupt(); sig != 0 && !signalledAt) {
        result.interrupted = true;
        kill(-pid, sig);
        signalledAt = Clock::now();
      }
      continue;
    }
    result.failure = std::string("wait: ") + SystemReason(errno);
    return result;
  }
  noteEnd(result, status);
  return result;
}

std::vector<ProcessResult> RunProcesses(const std::vector<ProcessSpec>& specs) {
  struct Child {
    pid_t pid = 0;
    int out = -1;  // -1 once the output has ended
    Clock::time_point nextTick;
  };
  std::vector<ProcessResult> results(specs.size());
  std::vector<Child> children(specs.size());
  InterruptGuard guard;
  for (size_t i = 0; i < specs.size(); ++i) {
    if (auto spawned = spawnChild(specs[i], results[i])) {
      children[i] = {.pid = spawned->pid,
                     .out = spawned->output,
                     .nextTick = Clock::now() + std::chrono::milliseconds(kTickMillis)};
    }
  }

  std::optional<Clock::time_point> signalledAt;
  char buf[65536];
  while (true) {
    std::vector<pollfd> polled;
    for (const Child& c : children) {
      if (c.out >= 0) polled.push_back({.fd = c.out, .events = POLLIN, .revents = 0});
    }
    if (polled.empty()) break;
    (void)poll(polled.data(), polled.size(), kTickMillis);
    for (size_t i = 0; i < children.size(); ++i) {
      Child& c = children[i];
      if (c.out < 0) continue;
      const ProcessSpec& spec = specs[i];
      ProcessResult& result = results[i];
      for (int reads = 0; reads < 16; ++reads) {
        ssize_t n = read(c.out, buf, sizeof buf);
        if (n > 0) {
          std::string_view chunk(buf, static_cast<size_t>(n));
          keep(result.output, chunk, spec.keepOutput);
          if (spec.onOutput) spec.onOutput(chunk);
          continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) {
          close(c.out);
          c.out = -1;
        }
        break;  // EOF, EAGAIN or an error
      }
      if (c.out < 0) continue;
      if (spec.onTick && !result.stopped && Clock::now() >= c.nextTick) {
        c.nextTick = Clock::now() + std::chrono::milliseconds(kTickMillis);
        if (!spec.onTick()) {
          result.stopped = true;
          kill(-c.pid, SIGKILL);
        }
      }
    }
    if (int sig = PendingInterrupt(); sig != 0 && !signalledAt) {
      signalledAt = Clock::now();
      for (size_t i = 0; i < children.size(); ++i) {
        if (children[i].pid <= 0) continue;
        results[i].interrupted = true;
        kill(-children[i].pid, sig);
      }
    }
    if (signalledAt && Clock::now() - *signalledAt > kGraceAfterSignal) {
      for (const Child& c : children) {
        if (c.pid > 0) kill(-c.pid, SIGKILL);
      }
    }
  }

  for (size_t i = 0; i < children.size(); ++i) {
    ProcessResult& result = results[i];
    if (result.output.size() > specs[i].keepOutput) {
      result.output.erase(0, result.output.size() - specs[i].keepOutput);
    }
    if (children[i].pid <= 0) continue;
    int status = 0;
    bool waited = true;
    while (waitpid(children[i].pid, &status, 0) < 0) {
      if (errno == EINTR) continue;
      result.failure = std::string("wait: ") + SystemReason(errno);
      waited = false;
      break;
    }
    if (waited) noteEnd(result, status);
  }
  return results;
}

}  // namespace velum
