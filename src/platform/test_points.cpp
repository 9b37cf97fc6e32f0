/*
 * Counts file system changes and, at counts chosen through the environment, sends the process a
 * signal or returns an error. The settings are read once, on the first call, and kept for the life
 * of the process. Calls that are inactive or outside the chosen folders leave the count alone.
 */
#include "platform/test_points.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "base/paths.h"
#include "base/text.h"
#include "platform/env.h"
#include "platform/signals.h"

namespace velum {

namespace {

constexpr int kKill = 9;

struct Plan {
  bool active = false;
  std::vector<std::string> under;
  long killAt = 0;
  int signal = kKill;
  long failAt = 0;
};

// Unset or non-numeric text gives 0, which matches no change because counting starts at 1.
long number(const std::string& name) {
  std::string text = GetEnvText(name);
  return text.empty() ? 0 : std::strtol(text.c_str(), nullptr, 10);
}

const Plan& plan() {
  static const Plan p = [] {
    Plan made;
    made.killAt = number("VELUM_TEST_KILL_AT");
    made.failAt = number("VELUM_TEST_FAIL_AT");
    // Zero or a negative number keeps the default signal.
    if (long s = number("VELUM_TEST_KILL_SIGNAL"); s > 0) made.signal = static_cast<int>(s);
    std::string list = GetEnvText("VELUM_TEST_POINTS_UNDER");
    for (const auto& folder : Split(list, std::string(1, PathListSeparator()))) {
      if (!folder.empty()) made.under.push_back(CleanPath(folder));
    }
    made.active = made.killAt > 0 || made.failAt > 0;
    return made;
  }();
  return p;
}

// Below one of the folders (the folder itself is not counted).
bool counted(const Plan& p, const std::string& path) {
  if (p.under.empty()) return true;
  std::string cleaned = CleanPath(path);
  for (const auto& folder : p.under) {
    if (cleaned != folder && IsInsidePath(cleaned, folder)) return true;
  }
  return false;
}

void say(long n, std::string_view op, const std::string& path) {
  std::string line =
      "velum test point " + std::to_string(n) + ": " + std::string(op) + " " + path + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
  // Flushed at once, because the signal that may follow can end the process without any cleanup.
  std::fflush(stderr);
}

}  // namespace

Status FileSystemTestPoint(std::string_view op, const std::string& path) {
  const Plan& p = plan();
  if (!p.active || !counted(p, path)) return {};
  static long count = 0;
  ++count;
  // If SignalSelf returns, the change goes ahead, or still fails when killAt and failAt are equal.
  if (count == p.killAt) {
    say(count, op, path);
    SignalSelf(p.signal);
  }
  if (count == p.failAt) {
    say(count, op, path);
    return Error(std::string(op) + " " + path + ": input/output error", EIO);
  }
  return {};
}

}  // namespace velum
