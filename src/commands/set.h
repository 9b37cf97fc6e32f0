// The set command: theme options given as NAME=VALUE (NAME= goes back to the
// theme's value) written into each chosen profile.
#pragma once

#include "base/error.h"
#include "cli/options.h"

namespace velum {

Status RunCommandSet(const Options& options);

}  // namespace velum
