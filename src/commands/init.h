#pragma once

#include "base/error.h"
#include "cli/options.h"

namespace velum {

Status RunCommandInit(const Options& options);

}  // namespace velum
