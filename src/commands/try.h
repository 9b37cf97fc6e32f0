#pragma once

#include "base/error.h"
#include "cli/options.h"

namespace velum {

// Installs the theme into a throw-away profile in the system's temporary
// folder, starts Firefox on it and removes it when Firefox exits (also after
// an interrupt). The user's own profiles and currently.yaml are not touched.
// --keep keeps the profile and prints its path.
Status RunCommandTry(const Options& options);

}  // namespace velum
