#pragma once

#include "base/error.h"
#include "cli/options.h"

namespace velum {

Status RunCommandGet(const Options& options);

}  // namespace velum
