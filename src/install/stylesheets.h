// Copying a theme's two stylesheets into a profile's chrome folder.
#pragma once

#include <string>

#include "base/error.h"
#include "theme/manifest.h"

namespace velum {

// Copies the theme's userChrome file to chrome/userChrome.css in the profile
// (the chrome folder must exist). Does nothing when the manifest names none.
Status InstallUserChrome(const Manifest& manifest, const std::string& osName,
                         const Variant& variant, const std::string& profilePath);

// The same for userContent and chrome/userContent.css.
Status InstallUserContent(const Manifest& manifest, const std::string& osName,
                          const Variant& variant, const std::string& profilePath);

}  // namespace velum
