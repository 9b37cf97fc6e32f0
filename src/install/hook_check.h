// What a theme's hooks need, checked before any profile changes: a command
// template that parses, a Firefox version that can be read, and bash.
#pragma once

#include "base/error.h"
#include "firefox/profiles.h"
#include "theme/manifest.h"

namespace velum {

// Fails, with the error the hook itself would give ("while running
// pre-install script: ..."), when a hook of the manifest could not run for
// the profile.
Status CheckHooks(const Manifest& manifest, const FirefoxProfile& profile);

}  // namespace velum
