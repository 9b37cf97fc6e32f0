// Removing what a killed run of velum left behind: temporary entries whose
// names begin with a known prefix and that have not changed for a while.
#pragma once

#include <string>

#include "base/error.h"

namespace velum {

// How old a leftover must be before it is removed: younger ones may belong
// to a run that is still going.
inline constexpr long long kStaleAfterSeconds = 60 * 60;

// Removes the entries of `folder` whose names begin with `prefix` and that
// were last changed more than `maxAgeSeconds` ago. A missing folder is fine;
// entries that cannot be removed are left alone.
void SweepStale(const std::string& folder, const std::string& prefix,
                long long maxAgeSeconds = kStaleAfterSeconds);

}  // namespace velum
