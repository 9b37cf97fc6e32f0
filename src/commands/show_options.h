// The options command: a theme's options in each chosen profile, as a
// checklist on a terminal, else as a table, JSON or names alone.
#pragma once

#include "base/error.h"
#include "cli/options.h"

namespace velum {

Status RunCommandOptions(const Options& options);

}  // namespace velum
