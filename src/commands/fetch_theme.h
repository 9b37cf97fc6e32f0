// The first steps of the use and get commands: make sure the catalog folder
// exists, resolve the typed theme reference and bring the theme into the cache.
#pragma once

#include <string>

#include "base/error.h"
#include "fetch/resolve.h"
#include "theme/manifest.h"

namespace velum {

struct FetchedTheme {
  ResolvedURL resolved;  // where it came from
  Manifest manifest;     // as downloaded, DownloadedTo naming its cache folder
};

// Prints "Resolving the theme's name" and "Downloading the theme" at `level`,
// and what was inferred for a theme without velum.yaml.
// With `fresh`, a catalog theme's cached copy is fetched again.
Result<FetchedTheme> FetchTheme(const std::string& themeName, int level, bool fresh = false);

}  // namespace velum
