#include "install/theme_files.h"

#include "base/paths.h"
#include "platform/fs.h"

namespace velum {

bool RealLocationInside(const std::string& path, const std::string& themeRoot) {
  auto real = RealPath(path);
  if (!real.ok()) return true;
  auto realRoot = RealPath(themeRoot);
  if (!realRoot.ok()) return false;
  return IsInsidePath(*real, *realRoot);
}

Result<std::string> ThemeFilePath(const std::string& themeRoot, const std::string& rendered) {
  std::string path = JoinPaths(themeRoot, rendered);
  if (!IsInsidePath(path, themeRoot) || !RealLocationInside(path, themeRoot)) {
    return Errorf("%q is outside of the theme's root %q", path, themeRoot);
  }
  return path;
}

}  // namespace velum
