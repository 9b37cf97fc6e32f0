// A profile's startup cache: Firefox keeps compiled copies of its own
// interface there, and a theme newly installed or removed shows fully only
// once it is gone.
#pragma once

#include <string>

#include "base/error.h"

namespace velum {

// The startupCache folder of the profile's local folder. A profile inside
// one of Firefox's folders (see FirefoxFolders) keeps it in the matching
// local folder (on Linux ~/.cache/mozilla/firefox/PROFILE); any other
// profile keeps it in its own folder, as Firefox does for a profile in a
// folder of the user's choice.
Result<std::string> StartupCacheFolder(const std::string& osName, const std::string& profilePath);

// Removes that folder; a missing one is fine.
Status ClearStartupCache(const std::string& osName, const std::string& profilePath);

}  // namespace velum
