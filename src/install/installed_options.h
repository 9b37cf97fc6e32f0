// The options of the theme installed in a profile, read from the profile
// alone: the preferences tested by its chrome folder's userChrome.css and
// userContent.css and the stylesheets they import from inside that folder,
// described by the profile's user.js.
#pragma once

#include <string>
#include <vector>

#include "base/error.h"
#include "theme/theme_options.h"

namespace velum {

struct InstalledOptions {
  std::vector<ThemeOption> options;
  std::vector<std::string> stylesheets;  // the files scanned, in order of reading
  std::string userJS;                    // the profile's user.js ("" when it has none)
};

Result<InstalledOptions> ReadInstalledOptions(const std::string& profilePath);

}  // namespace velum
