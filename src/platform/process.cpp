#include "platform/process.h"

#ifdef _WIN32
#error "velum: the Windows side of this file is not written yet (POSIX only)"
#endif

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/text.h"
#include "platform/env.h"
#include "platform/fs.h"

extern char** environ;

namespace velum {

namespace {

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

std::string CommandLineText(const std::string& path, const std::vector<std::string>& args) {
  std::string out = path;
  for (const auto& a : args) out += " " + a;
  return out;
}

ProcessResult RunProcess(const ProcessSpec& spec) {
  ProcessResult result;
  auto found = FindProgram(spec.program);
  result.path = found.value_or(spec.program);
  if (!found) {
    result.failure = "exec: \"" + spec.program + "\": executable file not found in $PATH";
    result.errorCode = ENOENT;
    return result;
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
    return result;
  }

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipefd[1], 1);
  if (spec.captureStderr) {
    posix_spawn_file_actions_adddup2(&actions, pipefd[1], 2);
  } else {
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  }
  if (!spec.workdir.empty()) posix_spawn_file_actions_addchdir_np(&actions, spec.workdir.c_str());

  pid_t pid = 0;
  int rc = posix_spawn(&pid, result.path.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(pipefd[1]);
  if (rc != 0) {
    close(pipefd[0]);
    result.failure = "fork/exec " + result.path + ": " + SystemReason(rc);
    result.errorCode = rc;
    return result;
  }
  result.started = true;

  char buf[65536];
  while (true) {
    ssize_t n = read(pipefd[0], buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (n == 0) break;
    result.output.append(buf, static_cast<size_t>(n));
  }
  close(pipefd[0]);

  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      result.failure = std::string("wait: ") + SystemReason(errno);
      return result;
    }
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
  return result;
}

}  // namespace velum
