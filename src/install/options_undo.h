// Taking back the theme options velum set in a profile.
#pragma once

#include <string>

#include "base/error.h"

namespace velum {

// Removes what `velum set` left in the profile: its block in user.js (when
// the file still has one), its prefs.js lines for the options it set that
// still hold the value it set (only when Firefox does not hold the profile),
// and the profile's record in options.yaml.
Status UndoChosenOptions(const std::string& profilePath, const std::string& profileFullName);

}  // namespace velum
