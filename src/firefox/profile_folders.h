// Finding Firefox profile folders.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/error.h"

namespace velum {

// The usual profiles folder for the operating system ("linux", "macos",
// "windows").
Result<std::string> DefaultProfilesDir(const std::string& osName);

// The profile folders inside profilesDir (or the default folder when none is
// given), in byte order of their names.
Result<std::vector<std::string>> ProfilePaths(const std::string& osName,
                                              const std::optional<std::string>& profilesDir);

// An existing folder named as a profile must look like one: Firefox has
// written a prefs.js or a times.json in it. Anything else is refused before
// velum writes into it. A missing folder passes (the installation reports
// it).
Status CheckProfileFolder(const std::string& path);

// What to say when ProfilePaths found no profile: where it looked, and what
// to do about it.
Error NoProfileFound(const std::string& osName, const std::optional<std::string>& profilesDir);

}  // namespace velum
