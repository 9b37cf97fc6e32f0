/*
 * Makes the Nth counted file system change raise a signal or fail with EIO, as the environment
 * asks. The plan is built on the first call and stays fixed; later changes to the environment have
 * no effect.
 */
#include "platform/test_points.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "base/text.h"
#include "platform/env.h"

namespace velum {

namespace {

struct Plan {
  bool active = false;
  std::vector<std::string> under;
  long killAt = 0;
  int signal = SIGKILL;
  long failAt = 0;
};

long number(const std::string& name) {
  std::string text = GetEnvText(name);
  return text.empty() ? 0 : std::strtol(text.c_str(), nullptr, 10);
}

const Plan& plan() {
  static const Plan p = [] {
    Plan made;
    made.killAt = number("VELUM_TEST_KILL_AT");
    made.failAt = number("VELUM_TEST_FAIL_AT");
    if (long s = number("VELUM_TEST_KILL_SIGNAL"); s > 0) made.signal = static_cast<int>(s);
    for (const auto& folder : Split(GetEnvText("VELUM_TEST_POINTS_UNDER"), ":")) {
      // The closing slash keeps the prefix test to whole names: "/tmp/a/" matches "/tmp/a/x" but
      // neither "/tmp/ab" nor "/tmp/a" itself.
      if (!folder.empty()) made.under.push_back(folder.ends_with("/") ? folder : folder + "/");
    }
    made.active = made.killAt > 0 || made.failAt > 0;
    return made;
  }();
  return p;
}

bool counted(const Plan& p, const std::string& path) {
  if (p.under.empty()) return true;
  for (const auto& folder : p.under) {
    if (path.starts_with(folder)) return true;
  }
  return false;
}

void say(long n, std::string_view op, const std::string& path) {
  // Built whole and written without stdio, so no part of it sits in a buffer when SIGKILL strikes.
  std::string line =
      "velum test point " + std::to_string(n) + ": " + std::string(op) + " " + path + "\n";
  (void)!write(STDERR_FILENO, line.data(), line.size());
}

}  // namespace

Status FileSystemTestPoint(std::string_view op, const std::string& path) {
  const Plan& p = plan();
  if (!p.active || !counted(p, path)) return {};
  static long count = 0;
  ++count;
  if (count == p.killAt) {
    say(count, op, path);
    // Returns when the signal is handled or ignored; the change then carries on to the failure
    // check.
    raise(p.signal);
  }
  if (count == p.failAt) {
    say(count, op, path);
    return Error(std::string(op) + " " + path + ": input/output error", EIO);
  }
  return {};
}

}  // namespace velum
