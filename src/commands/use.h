#pragma once

#include "base/error.h"
#include "cli/options.h"

namespace velum {

// indent: the level of the progress lines (0 on its own, 1 under reapply).
Status RunCommandUse(const Options& options, int indent = 0);

}  // namespace velum
