#include "firefox/running.h"

#include <charconv>

#include "base/paths.h"
#include "platform/env.h"
#include "platform/fs.h"
#include "platform/signals.h"

namespace velum {

namespace {

// parent.lock is empty; anything larger is no lock Firefox wrote, and reads
// as not held.
constexpr size_t kMaxLockBytes = 64 * 1024;

bool windowsLockHeld(const std::string& profilePath) {
  const std::string lock = JoinPaths(profilePath, "parent.lock");
  auto kind = StatPath(lock);
  if (!kind.ok() || *kind != FileKind::File) return false;
  return !ReadRegularFile(lock, kMaxLockBytes).ok();
}

}  // namespace

bool FirefoxHoldsProfileOn(const std::string& osName, const std::string& profilePath) {
  if (osName == "windows") return windowsLockHeld(profilePath);
  auto target = ReadLink(JoinPaths(profilePath, "lock"));
  if (!target.ok()) return false;
  size_t plus = target->rfind(":+");
  if (plus == std::string::npos) return true;
  const char* first = target->data() + plus + 2;
  const char* last = target->data() + target->size();
  int pid = 0;
  auto [end, ec] = std::from_chars(first, last, pid);
  if (ec != std::errc() || end != last) return true;
  return ProcessExists(pid);
}

bool FirefoxHoldsProfile(const std::string& profilePath) {
  return FirefoxHoldsProfileOn(OSName(), profilePath);
}

}  // namespace velum
