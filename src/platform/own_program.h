// The running program's own executable, and sending its output to a file.
#pragma once

#include <string>

#include "base/error.h"

namespace velum {

// The absolute path of the executable this process runs.
Result<std::string> OwnExecutablePath();

// From now on standard output and standard error append to the file at
// `path` (created for the owner alone when missing), for a run that has no
// terminal to write to.
Status AppendOutputTo(const std::string& path);

}  // namespace velum
