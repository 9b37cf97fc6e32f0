// The last step of every download: putting a finished temporary folder in its
// place in the cache.
#pragma once

#include <string>

#include "base/error.h"

namespace velum {

// Moves the finished download `from` to the theme root `root`. When the root
// is occupied (the theme was downloaded before), the fresh download replaces
// it: the old root is moved aside into the cache's ".download" folder, the new
// one is moved in, then the old one is deleted. When the new one cannot be
// moved in, the old one is put back and the error is returned.
Status MoveIntoCache(const std::string& from, const std::string& root, const std::string& cacheDir);

// MoveIntoCache after making the root's parent folders, with the errors a
// download reports.
Status PlaceInCache(const std::string& from, const std::string& root, const std::string& cacheDir);

}  // namespace velum
