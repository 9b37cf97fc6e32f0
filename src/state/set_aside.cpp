#include "state/set_aside.h"

#include <cerrno>

#include "base/paths.h"
#include "platform/fs.h"

namespace velum {

Result<std::string> SetAsideDamaged(const std::string& path) {
  const std::string folder = DirName(path);
  const std::string name = BaseName(path);
  const size_t dot = name.rfind('.');
  const std::string stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
  const std::string ext = stem.size() == name.size() ? "" : name.substr(dot);
  constexpr int kTries = 100;
  for (int n = 1; n <= kTries; ++n) {
    std::string aside =
        JoinPaths(folder, stem + ".damaged" + (n == 1 ? "" : "-" + std::to_string(n)) + ext);
    Status s = RenameNoReplace(path, aside);
    if (s.ok()) return aside;
    if (s.error().code() != EEXIST) {
      return Errorf("couldn't move %s aside: %w", path, s.error());
    }
  }
  return Errorf("couldn't move %s aside: %d damaged copies are there already", path, kTries);
}

}  // namespace velum
