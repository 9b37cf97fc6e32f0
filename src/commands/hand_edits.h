// Whether a profile still holds what velum installed into it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "state/install_record.h"
#include "state/registry_codec.h"

namespace velum {

// The files below chrome/ and user.js of the profile that differ from what
// velum installed there (changed, added or removed by hand since); nothing
// when that is not known (no record of the installation, or one of another
// theme than `current`, such as one an earlier velum replaced).
std::optional<std::vector<std::string>> HandEditedFiles(const std::string& profilePath,
                                                        const ThemeRecord& current);

// The same against a record of the installation already read.
std::vector<std::string> FilesChangedSince(const std::string& profilePath,
                                           const InstallRecord& installed);

// "a, b and 3 more": the first few of the paths, for a message.
std::string SomeOf(const std::vector<std::string>& paths);

}  // namespace velum
