#pragma once

#include "base/error.h"
#include "cli/options.h"

namespace velum {

Status RunCommandReapply(const Options& options);

}  // namespace velum
