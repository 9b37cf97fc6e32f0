// Bringing a theme into the cache: one folder per theme and variant below the
// cache folder ("NAME/_" for the theme itself, "NAME/VARIANT" for a variant
// with its own repository or branch), downloads in progress in ".download".
#pragma once

#include <optional>
#include <string>

#include "base/error.h"
#include "theme/manifest.h"

namespace velum {

// Downloads the theme at `address` by kind: "git" clones it, "website"
// fetches a zip archive, "bare" looks the name up in the catalog and clones
// the entry's address. With a manifest handed in, a theme already in its
// DownloadedTo folder is reused without fetching. The returned manifest's
// DownloadedTo names its folder in the cache.
Result<Manifest> Download(const std::string& address, const std::string& kind,
                          const std::optional<Manifest>& manifest = std::nullopt);

}  // namespace velum
