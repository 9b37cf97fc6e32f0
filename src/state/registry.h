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

// The YAML text of a registry map, as written to currently.yaml.
std::string EncodeRegistry(const std::map<std::string, std::string>& registry);
// The entries of a registry text; what cannot be read is left out.
std::map<std::string, std::string> DecodeRegistry(const std::string& text);

// The entries of a registry text, or nothing when the text is not a registry
// at all (not YAML, or YAML that is neither empty nor a mapping).
std::optional<std::map<std::string, std::string>> ParseRegistry(const std::string& text);

}  // namespace velum
