/*
 * Lists one folder and removes the entries that have a temporary name and are older than the
 * limit, passing over whatever it cannot examine or remove.
 */
#include "install/sweep.h"

#include "base/paths.h"
#include "console/printers.h"
#include "platform/fs.h"

namespace velum {

bool IsTemporaryName(const std::string& name, const std::string& prefix) {
  if (!name.starts_with(prefix)) return false;
  std::string_view digits = std::string_view(name).substr(prefix.size());
  // The bare prefix must be refused here, as the loop below would find no wrong character in it.
  if (digits.empty() || digits.size() > 20) return false;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

void SweepStale(const std::string& folder, const std::string& prefix, long long maxAgeSeconds) {
  auto names = ListDir(folder);
  if (!names.ok()) return;
  for (const auto& name : *names) {
    if (!IsTemporaryName(name, prefix)) continue;
    std::string path = JoinPaths(folder, name);
    auto age = AgeInSeconds(path);
    // An entry exactly at the limit stays: with 3600 seconds, 3600 is kept and 3601 is removed.
    if (!age.ok() || *age <= maxAgeSeconds) continue;
    if (RemoveAll(path).ok()) d("removed the leftover %s", path);
  }
}

}  // namespace velum
