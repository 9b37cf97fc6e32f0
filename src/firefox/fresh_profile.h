// A new, empty profile for trying a theme: its preferences and the version of
// the Firefox that will open it.
#pragma once

#include <string>

#include "base/error.h"

namespace velum {

// The version that `program --version` reports, without a release suffix:
// "Mozilla Firefox 128.5.1esr" gives 128.5.1.
Result<std::string> InstalledFirefoxVersion(const std::string& program);

// The prefs.js of a new profile: Firefox reads the profile's userChrome.css
// and userContent.css, and skips its first-run and what's-new pages and the
// default-browser question. `firefoxVersion` is recorded as the version that
// last ran the profile; empty when it is unknown.
std::string FreshProfilePrefs(const std::string& firefoxVersion);

}  // namespace velum
