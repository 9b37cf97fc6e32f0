/*
 * Limits which files of a theme are read, by location and by size. ThemeFilePath tests a path as
 * written and then where it really leads; the RealLocations overloads answer the second question
 * for many paths, remembering resolved folders between calls.
 */
#include "install/theme_files.h"

#include "base/paths.h"
#include "platform/fs.h"

namespace velum {

bool RealLocationInside(const std::string& path, const std::string& themeRoot) {
  auto real = RealPath(path);
  // A path that cannot be resolved passes, so a missing file is reported by the later read and not
  // as being outside.
  if (!real.ok()) return true;
  auto realRoot = RealPath(themeRoot);
  if (!realRoot.ok()) return false;
  return IsInsidePath(*real, *realRoot);
}

bool RealLocationInside(RealLocations& known, const std::string& path) {
  return RealLocationInside(known, path, IsSymlink(path));
}

bool RealLocationInside(RealLocations& known, const std::string& path, bool isLink) {
  if (!known.realRoot) {
    auto real = RealPath(known.themeRoot);
    if (!real.ok()) return false;
    known.realRoot = *real;
  }
  std::string real;
  if (isLink) {
    auto resolved = RealPath(path);
    if (!resolved.ok()) return true;
    real = *resolved;
  } else {
    // An entry that is not a link lies where its folder lies, so files of one folder share a
    // single lookup.
    std::string folder = DirName(path);
    auto it = known.folders.find(folder);
    if (it == known.folders.end()) {
      auto resolved = RealPath(folder);
      if (!resolved.ok()) return true;
      it = known.folders.emplace(folder, *resolved).first;
    }
    real = JoinPaths(it->second, BaseName(path));
  }
  return IsInsidePath(real, *known.realRoot);
}

Result<std::string> ThemeFilePath(const std::string& themeRoot, const std::string& rendered) {
  std::string path = JoinPaths(themeRoot, rendered);
  if (!IsInsidePath(path, themeRoot) || !RealLocationInside(path, themeRoot)) {
    return Errorf("%q is outside of the theme's root %q", path, themeRoot);
  }
  return path;
}

Result<std::string> ReadThemeFile(const std::string& path) {
  return ReadRegularFile(path, kMaxThemeFileBytes);
}

}  // namespace velum
