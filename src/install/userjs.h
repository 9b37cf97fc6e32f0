// user.js: the theme's own file followed by one user_pref line per config
// entry.
#pragma once

#include <string>

#include "base/error.h"
#include "theme/config.h"
#include "theme/manifest.h"

namespace velum {

// One "user_pref(NAME, VALUE);" line per entry, sorted by preference name and
// joined by line feeds (no final one); empty for an empty config.
Result<std::string> ToUserJSFile(const Config& config);

// ToUserJSFile of the manifest's config.
Result<std::string> UserJSFileContent(const Manifest& manifest);

// Moves the profile's user.js to user.js.bak, then writes the theme's user.js
// (if any) followed by the generated lines. Writes nothing when both are
// empty.
Status InstallUserJS(const Manifest& manifest, const std::string& osName, const Variant& variant,
                     const std::string& profilePath);

}  // namespace velum
