// Reading preference files (prefs.js, user.js).
#pragma once

#include <string>

#include "base/error.h"

namespace velum {

// The value of a user_pref("NAME", VALUE); call in a preference file's text.
Result<std::string> ValueOfUserPrefCall(const std::string& prefsText, const std::string& name);

}  // namespace velum
