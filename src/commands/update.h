#pragma once

#include "base/error.h"
#include "cli/options.h"

namespace velum {

// Exit statuses of `velum update --check` (1 stays a failure).
inline constexpr int kUpdateNothingMoves = 0;
inline constexpr int kUpdateSomethingMoves = 2;

// Asks the remote of every recorded theme (each remote once, all at the same
// time) whether its branch moved, and installs the new commit where it did,
// with the recorded variant and options. With --check nothing changes.
Status RunCommandUpdate(const Options& options);

}  // namespace velum
