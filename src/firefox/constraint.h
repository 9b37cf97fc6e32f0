// Firefox version constraints: "91.0+", "89.0-91.x", "up to 90.x", "91.0".
#pragma once

#include <string>

#include "base/error.h"
#include "firefox/firefox_version.h"

namespace velum {

struct FirefoxVersionConstraint {
  FirefoxVersion min;
  FirefoxVersion max;
  std::string sentence;

  bool FulfilledBy(const FirefoxVersion& version) const;
};

Result<FirefoxVersionConstraint> NewFirefoxVersionConstraint(const std::string& text);

}  // namespace velum
