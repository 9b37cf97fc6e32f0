// Keeping a theme's files inside the theme: a manifest path or a link in the
// theme must not make velum read what lies elsewhere on the machine.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "base/error.h"

namespace velum {

// The theme root joined with a rendered manifest path. Refused, with an
// error naming both, when the path lies outside the theme root, by its text
// or by its real location (symbolic links resolved).
Result<std::string> ThemeFilePath(const std::string& themeRoot, const std::string& rendered);

// Whether an existing path's real location (links resolved) lies inside the
// theme root's real location. A path that does not exist counts as inside:
// nothing can be read through it.
bool RealLocationInside(const std::string& path, const std::string& themeRoot);

// The same test for many paths of one theme: the real locations of the
// folders met are remembered, so a path costs one lookup of its own.
struct RealLocations {
  std::string themeRoot;
  std::optional<std::string> realRoot;         // resolved on first use
  std::map<std::string, std::string> folders;  // folder -> its real location
};
bool RealLocationInside(RealLocations& known, const std::string& path);
// The same for a path already known to be a symbolic link or not.
bool RealLocationInside(RealLocations& known, const std::string& path, bool isLink);

// The most a stylesheet or user.js of a theme may hold.
inline constexpr size_t kMaxThemeFileBytes = 64 << 20;

// Reads a theme's stylesheet or user.js: a regular file of at most
// kMaxThemeFileBytes, opened without blocking (a FIFO or a device is
// refused).
Result<std::string> ReadThemeFile(const std::string& path);

}  // namespace velum
