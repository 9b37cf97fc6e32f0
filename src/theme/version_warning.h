// The warning about a manifest written for another major version of velum,
// given at most once per process.
#pragma once

#include <cstdint>

namespace velum {

// Warns when `manifestVersion` differs from the running major version and no
// manifest has caused the warning before.
void WarnAboutManifestVersion(int64_t manifestVersion);

// Forgets that the warning was given (for tests only).
void ResetManifestVersionWarningForTesting();

}  // namespace velum
