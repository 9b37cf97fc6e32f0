#pragma once

#include "base/error.h"
#include "cli/options.h"

namespace velum {

// Puts the chosen profiles back as they were before velum's first
// installation: velum's chrome folder and user.js become the backups, the
// kept originals come back (or none, where the profile had none), and the
// profiles' records leave currently.yaml.
Status RunCommandRestore(const Options& options);

}  // namespace velum
