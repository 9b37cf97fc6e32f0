// The Firefox compatibility report: the profiles whose Firefox version a
// theme's constraint does not allow.
#pragma once

#include <string>
#include <vector>

#include "base/error.h"
#include "theme/manifest.h"

namespace velum {

// Lists, under a warning, the profiles among `paths` whose Firefox version
// the manifest's `firefox` constraint does not allow; an invalid constraint
// is an error.
Status reportIncompatibleProfiles(const Manifest& manifest, const std::vector<std::string>& paths,
                                  int level);

}  // namespace velum
