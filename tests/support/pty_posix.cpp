#include "support/pty.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace velum::testing {

namespace {

// Safety limit for one awaited text, so that a broken prompt fails the test
// instead of hanging it.
constexpr auto kStallLimit = std::chrono::seconds(30);

void writeAllFd(int fd, const std::string& data) {
  size_t off = 0;
  while (off < data.size()) {
    ssize_t n = write(fd, data.data() + off, data.size() - off);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;
    }
    off += static_cast<size_t>(n);
  }
}

// Reads what arrives on the master within `timeoutMs`; false at the end (the
// child closed the terminal).
bool pump(int master, std::string& screen, int timeoutMs) {
  struct pollfd p {};
  p.fd = master;
  p.events = POLLIN;
  int rc = poll(&p, 1, timeoutMs);
  if (rc < 0) return errno == EINTR;
  if (rc == 0) return true;
  char buf[4096];
  ssize_t n = read(master, buf, sizeof buf);
  if (n < 0) return errno == EINTR || errno == EAGAIN;
  if (n == 0) return false;
  screen.append(buf, static_cast<size_t>(n));
  return true;
}

// Whatever is still waiting on the master, without blocking.
void drain(int master, std::string& screen) {
  while (true) {
    struct pollfd p {};
    p.fd = master;
    p.events = POLLIN;
    if (poll(&p, 1, 0) <= 0) return;
    char buf[4096];
    ssize_t n = read(master, buf, sizeof buf);
    if (n <= 0) return;
    screen.append(buf, static_cast<size_t>(n));
  }
}

[[noreturn]] void runChild(const std::string& slaveName, int master, int resultFd,
                           const std::function<std::string()>& body) {
  setsid();
  int slave = open(slaveName.c_str(), O_RDWR);
  if (slave < 0) _exit(127);
  struct winsize ws {};
  ws.ws_col = 80;
  ws.ws_row = 24;
  ioctl(slave, TIOCSWINSZ, &ws);
  dup2(slave, 0);
  dup2(slave, 1);
  if (slave > 1) close(slave);
  close(master);
  std::string result = body();
  std::fflush(stdout);
  writeAllFd(resultFd, result);
  close(resultFd);
  _exit(0);
}

}  // namespace

PtyRun RunInPty(const std::function<std::string()>& body, const std::vector<PtyStep>& steps) {
  PtyRun run;
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) std::abort();
  std::string slaveName = ptsname(master);
  int resultPipe[2];
  if (pipe(resultPipe) != 0) std::abort();
  std::fflush(stdout);
  std::fflush(stderr);

  pid_t pid = fork();
  if (pid < 0) std::abort();
  if (pid == 0) {
    close(resultPipe[0]);
    runChild(slaveName, master, resultPipe[1], body);
  }
  close(resultPipe[1]);

  size_t from = 0;
  for (const auto& step : steps) {
    auto deadline = std::chrono::steady_clock::now() + kStallLimit;
    size_t at = std::string::npos;
    while ((at = run.screen.find(step.waitFor, from)) == std::string::npos) {
      if (std::chrono::steady_clock::now() > deadline || !pump(master, run.screen, 100)) break;
    }
    if (at == std::string::npos) {
      run.stalled = true;
      kill(pid, SIGKILL);
      break;
    }
    from = at + step.waitFor.size();
    writeAllFd(master, step.send);
  }

  auto deadline = std::chrono::steady_clock::now() + kStallLimit;
  int status = 0;
  while (true) {
    if (!pump(master, run.screen, 100)) {
      waitpid(pid, &status, 0);
      break;
    }
    if (waitpid(pid, &status, WNOHANG) == pid) break;
    if (std::chrono::steady_clock::now() > deadline) {
      run.stalled = true;
      kill(pid, SIGKILL);
      deadline += kStallLimit;
    }
  }
  drain(master, run.screen);
  close(master);

  char buf[4096];
  ssize_t n = 0;
  while ((n = read(resultPipe[0], buf, sizeof buf)) > 0) {
    run.result.append(buf, static_cast<size_t>(n));
  }
  close(resultPipe[0]);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

NoTerminalInput::NoTerminalInput() : saved_(dup(0)) {
  int null = open("/dev/null", O_RDONLY);
  dup2(null, 0);
  close(null);
}

NoTerminalInput::~NoTerminalInput() {
  dup2(saved_, 0);
  close(saved_);
}

}  // namespace velum::testing
