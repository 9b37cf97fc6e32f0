// The Firefox version a profile was last opened with.
#pragma once

#include <optional>

#include "base/error.h"
#include "firefox/firefox_version.h"
#include "firefox/profiles.h"

namespace velum {

struct ProfileVersion {
  FirefoxVersion version;  // 0.0 when it could not be read
  std::optional<Error> error;
};

// The profile's Firefox version, read from its prefs.js.
ProfileVersion FirefoxVersionOf(const FirefoxProfile& profile);

}  // namespace velum
