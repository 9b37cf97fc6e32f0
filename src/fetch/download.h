// Bringing a theme into the cache: one folder per theme and variant below the
// cache folder ("NAME/_" for the theme itself, "NAME/VARIANT" for a variant
// with its own repository or branch), downloads in progress in ".download".
#pragma once

#include <optional>
#include <string>

#include "base/error.h"
#include "theme/manifest.h"

namespace velum {

// Downloads the theme at `address` by kind: "git" clones it (on `branch`
// when given and no manifest is handed in; without git it fetches the forge's
// archive instead), "website" fetches a zip archive,
// "bare" looks the name up in the catalog (the user's and the built-in one)
// and clones the entry's address, "local" uses the folder in place. With a
// manifest handed in, a theme already in its DownloadedTo folder is reused
// without fetching, unless `fresh` asks for the remote's latest (a catalog
// theme's cached copy is then fetched again). The returned manifest's
// DownloadedTo names its folder in the cache (or the local folder).
Result<Manifest> Download(const std::string& address, const std::string& kind,
                          const std::optional<Manifest>& manifest = std::nullopt,
                          const std::string& branch = "", bool fresh = false);

// The theme in a local folder, read in place: its velum.yaml, or a manifest
// inferred from its layout. Nothing is written into the folder.
Result<Manifest> LoadLocalTheme(const std::string& folder);

}  // namespace velum
