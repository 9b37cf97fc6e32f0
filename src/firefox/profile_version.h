// The Firefox version a profile was last opened with.
#pragma once

#include <optional>
#include <string>

#include "base/error.h"
#include "firefox/firefox_version.h"
#include "firefox/profiles.h"

namespace velum {

struct ProfileVersion {
  FirefoxVersion version;  // 0.0 when it could not be read
  std::optional<Error> error;  // set when the version is unknown

  // The version's text, or "unknown".
  std::string String() const;
};

// The profile's Firefox (Gecko) version: the milestone the browser records in
// prefs.js (browser.startup.homepage_override.mstone); else
// extensions.lastPlatformVersion of prefs.js; else, for a browser numbered
// as Firefox is, LastVersion of compatibility.ini, which every start writes,
// headless ones too, and then extensions.lastAppVersion of prefs.js. When
// none can be read the error is the one of the first source.
ProfileVersion FirefoxVersionOf(const FirefoxProfile& profile);

}  // namespace velum
