// Folders of their own under the system's temporary folder.
#pragma once

#include <string>

#include "base/error.h"

namespace velum {

// The system's folder for temporary files: TMPDIR when it is set and not
// empty, else /tmp; on Windows the one GetTempPathW names (%TMP%, %TEMP%).
std::string SystemTempDir();

// Creates a new folder (mode 0700) in the system's temporary folder, named
// `prefix` followed by six random characters, and returns its absolute path
// with symbolic links resolved.
Result<std::string> MakeSystemTempDir(const std::string& prefix);

}  // namespace velum
