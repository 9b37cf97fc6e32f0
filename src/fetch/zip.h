// Bringing a theme published as a zip archive into the cache.
#pragma once

#include <optional>
#include <string>

#include "base/error.h"
#include "theme/manifest.h"

namespace velum {

// Checks with a HEAD request that `address` serves "application/zip",
// downloads it into `tempDir` as "theme.zip", unpacks it there,
// reads the first velum.yaml of the archive unless `manifest` is given, and
// moves the folder to the theme root in `cacheDir` (replacing an older copy).
Result<Manifest> DownloadFromZip(const std::string& address, const std::string& tempDir,
                                 const std::string& cacheDir,
                                 const std::optional<Manifest>& manifest = std::nullopt);

}  // namespace velum
