#include "firefox/running.h"

#include <charconv>

#include "base/paths.h"
#include "platform/fs.h"
#include "platform/signals.h"

namespace velum {

bool FirefoxHoldsProfile(const std::string& profilePath) {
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

}  // namespace velum
