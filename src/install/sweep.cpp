#include "install/sweep.h"

#include "base/paths.h"
#include "console/printers.h"
#include "platform/fs.h"

namespace velum {

void SweepStale(const std::string& folder, const std::string& prefix, long long maxAgeSeconds) {
  auto names = ListDir(folder);
  if (!names.ok()) return;
  for (const auto& name : *names) {
    if (!name.starts_with(prefix)) continue;
    std::string path = JoinPaths(folder, name);
    auto age = AgeInSeconds(path);
    if (!age.ok() || *age <= maxAgeSeconds) continue;
    if (RemoveAll(path).ok()) d("removed the leftover %s", path);
  }
}

}  // namespace velum
