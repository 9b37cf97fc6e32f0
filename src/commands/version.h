#pragma once

#include "cli/options.h"

namespace velum {

// Writes the version, or the one number that COMPONENT names (major, minor,
// patch), followed by a line break.
void RunCommandVersion(const Options& options);

}  // namespace velum
