// Firefox versions, version constraints, and a profile's version.
#pragma once

#include <cstdint>
#include <string>

#include "base/error.h"
#include "base/format.h"
#include "firefox/profiles.h"

namespace velum {

struct FirefoxVersion {
  int64_t Major = 0;
  int64_t Minor = 0;  // -1: any minor version, written x

  std::string String() const;  // "91.x", "91.0"
  bool GreaterOrEqual(const FirefoxVersion& other) const;
  bool LesserOrEqual(const FirefoxVersion& other) const;
};

FmtArg ToFmtArg(const FirefoxVersion& version);

Result<FirefoxVersion> NewFirefoxVersion(const std::string& text,
                                         const std::string& assumedMinor = "x");

struct FirefoxVersionConstraint {
  FirefoxVersion min;
  FirefoxVersion max;
  std::string sentence;

  bool FulfilledBy(const FirefoxVersion& version) const;
};

Result<FirefoxVersionConstraint> NewFirefoxVersionConstraint(const std::string& text);

struct ProfileVersion {
  FirefoxVersion version;  // 0.0 when it could not be read
  std::optional<Error> error;
};

// The profile's Firefox version, read from its prefs.js.
ProfileVersion FirefoxVersionOf(const FirefoxProfile& profile);

// The value of a user_pref("NAME", VALUE); call in a preference file's text.
Result<std::string> ValueOfUserPrefCall(const std::string& prefsText, const std::string& name);

}  // namespace velum
