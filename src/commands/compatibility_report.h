// The Firefox compatibility report: the profiles whose Firefox version a
// theme's constraint does not allow.
#pragma once

#include <string>
#include <vector>

#include "base/error.h"
#include "firefox/profiles.h"
#include "theme/manifest.h"

namespace velum {

// Lists, under a warning, the profiles among `profiles` whose Firefox
// version the manifest's `firefox` constraint does not allow; an invalid
// constraint is an error.
Status reportIncompatibleProfiles(const Manifest& manifest,
                                  const std::vector<FirefoxProfile>& profiles, int level);

}  // namespace velum
