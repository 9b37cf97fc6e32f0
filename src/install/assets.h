// Copying a theme's asset files (glob patterns of the manifest) into a
// profile.
#pragma once

#include <string>
#include <vector>

#include "base/error.h"
#include "theme/manifest.h"

namespace velum {

// The files and folders matched by the manifest's asset patterns, pattern by
// pattern. A pattern that matches nothing is an error.
Result<std::vector<std::string>> AssetsPaths(const Manifest& manifest, const std::string& osName,
                                             const Variant& variant,
                                             const std::string& profilePath);

// Where a matched asset goes: its path relative to the copy-from folder,
// below the profile's chrome folder. Fails for an asset or copy-from folder
// outside the theme root and for a destination outside the profile folder.
Result<std::string> DestinationPathOfAsset(const Manifest& manifest, const std::string& asset,
                                           const std::string& profilePath,
                                           const std::string& osName, const Variant& variant);

// Copies every matched file to its destination, creating missing folders.
// Assets whose destination cannot be computed are reported on standard error
// and skipped.
Status InstallAssets(const Manifest& manifest, const std::string& osName, const Variant& variant,
                     const std::string& profilePath);

}  // namespace velum
