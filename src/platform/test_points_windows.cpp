#include "platform/test_points.h"

#include <windows.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "base/text.h"
#include "platform/env.h"
#include "platform/signals.h"

namespace velum {

namespace {

// The numbers the tests name, as on other systems.
constexpr int kInterrupt = 2, kHangUp = 1, kTerminate = 15, kKill = 9;

struct Plan {
  bool active = false;
  std::vector<std::string> under;
  long killAt = 0;
  int signal = kKill;
  long failAt = 0;
};

long number(const std::string& name) {
  std::string text = GetEnvText(name);
  return text.empty() ? 0 : std::strtol(text.c_str(), nullptr, 10);
}

// Both separators count as one here, so that a folder given one way matches
// paths made the other.
std::string slashes(std::string path) {
  for (auto& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}

const Plan& plan() {
  static const Plan p = [] {
    Plan made;
    made.killAt = number("VELUM_TEST_KILL_AT");
    made.failAt = number("VELUM_TEST_FAIL_AT");
    if (long s = number("VELUM_TEST_KILL_SIGNAL"); s > 0) made.signal = static_cast<int>(s);
    // ';' separates the folders, as in PATH: ':' belongs to drive letters.
    for (const auto& folder : Split(GetEnvText("VELUM_TEST_POINTS_UNDER"), ";")) {
      if (!folder.empty()) made.under.push_back(slashes(folder.ends_with("\\") || folder.ends_with("/") ? folder : folder + "\\"));
    }
    made.active = made.killAt > 0 || made.failAt > 0;
    return made;
  }();
  return p;
}

bool counted(const Plan& p, const std::string& path) {
  if (p.under.empty()) return true;
  std::string own = slashes(path);
  for (const auto& folder : p.under) {
    if (own.starts_with(folder)) return true;
  }
  return false;
}

void say(long n, std::string_view op, const std::string& path) {
  std::string line =
      "velum test point " + std::to_string(n) + ": " + std::string(op) + " " + path + "\n";
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_ERROR_HANDLE), line.data(), static_cast<DWORD>(line.size()), &written,
            nullptr);
}

// Windows has no signals to send oneself: an interrupt is noted as the
// console's Ctrl-C handler notes it; anything else ends the process at
// once, with nothing cleaned up, and the status a shell gives a signal.
void stop(int signal) {
  if (signal == kInterrupt || signal == kHangUp || signal == kTerminate) {
    RequestStop(signal);
    return;
  }
  TerminateProcess(GetCurrentProcess(), 128 + static_cast<unsigned>(signal));
}

}  // namespace

Status FileSystemTestPoint(std::string_view op, const std::string& path) {
  const Plan& p = plan();
  if (!p.active || !counted(p, path)) return {};
  static long count = 0;
  ++count;
  if (count == p.killAt) {
    say(count, op, path);
    stop(p.signal);
  }
  if (count == p.failAt) {
    say(count, op, path);
    return Error(std::string(op) + " " + path + ": input/output error", EIO);
  }
  return {};
}

}  // namespace velum
