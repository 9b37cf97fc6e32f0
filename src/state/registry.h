// currently.yaml: which theme reference was last installed into each profile
// (keyed by the profile's folder name).
#pragma once

#include <map>
#include <optional>
#include <string>

#include "base/error.h"

namespace velum {

// The registry; an absent file is created empty. A file that cannot be read
// as a registry is moved aside (see SetAsideUnreadable) and counts as empty.
Result<std::map<std::string, std::string>> CurrentThemeByProfile();

// The registry as it is on disk, without creating it: a missing file is an
// error ("while reading current themes list: ..."). An unreadable one is set
// aside as by CurrentThemeByProfile.
Result<std::map<std::string, std::string>> RecordedCurrentThemes();

// Records `themeReference` for the profile whose folder name is
// `profileFullName`.
Status RegisterCurrentTheme(const std::string& profileFullName, const std::string& themeReference);

// Removes the record of the profile whose folder name is `profileFullName`
// (nothing to do when it has none).
Status ForgetCurrentTheme(const std::string& profileFullName);

}  // namespace velum
