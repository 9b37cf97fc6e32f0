#pragma once

#include "base/error.h"
#include "cli/options.h"

namespace velum {

// Prints the catalog's themes, one a line: name, the first line of the
// description, and whether the entry is built in or the user's own.
Status RunCommandList(const Options& options);

}  // namespace velum
