// Removing what a killed run of velum left behind: temporary entries named
// exactly as velum names them (a known prefix and random digits) that have
// not changed for a while.
#pragma once

#include <string>

#include "base/error.h"

namespace velum {

// How old a leftover must be before it is removed: younger ones may belong
// to a run that is still going.
inline constexpr long long kStaleAfterSeconds = 60 * 60;

// Whether `name` is `prefix` followed by one to twenty decimal digits, the
// form of every temporary name velum makes.
bool IsTemporaryName(const std::string& name, const std::string& prefix);

// Removes the entries of `folder` whose names are temporary names with
// `prefix` (IsTemporaryName) and that were last changed more than
// `maxAgeSeconds` ago. A missing folder is fine;
// entries that cannot be removed are left alone.
void SweepStale(const std::string& folder, const std::string& prefix,
                long long maxAgeSeconds = kStaleAfterSeconds);

}  // namespace velum
