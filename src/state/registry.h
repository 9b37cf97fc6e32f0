// currently.yaml: which theme reference was last installed into each profile
// (keyed by the profile's folder name).
#pragma once

#include <map>
#include <string>

#include "base/error.h"

namespace velum {

// The registry; an absent file is created empty.
Result<std::map<std::string, std::string>> CurrentThemeByProfile();

// Records `themeReference` for the profile whose folder name is
// `profileFullName`.
Status RegisterCurrentTheme(const std::string& profileFullName, const std::string& themeReference);

// The YAML text of a registry map, as written to currently.yaml.
std::string EncodeRegistry(const std::map<std::string, std::string>& registry);
// The entries of a registry text; what cannot be read is left out.
std::map<std::string, std::string> DecodeRegistry(const std::string& text);

}  // namespace velum
