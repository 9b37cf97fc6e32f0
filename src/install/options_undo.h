// Taking back the theme options velum set in a profile.
#pragma once

#include <string>

#include "base/error.h"

namespace velum {

// Removes what `velum set` left in the profile: its block in user.js (when
// the file still has one) and the profile's record in options.yaml. The
// values set in prefs.js go back with the preferences kept from before
// velum (kept_prefs.h), which `set` keeps before it changes anything.
Status UndoChosenOptions(const std::string& profilePath, const std::string& profileFullName);

}  // namespace velum
