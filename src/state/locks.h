// The locks that keep two runs of velum apart: one per profile folder, held
// from the first change to a profile to the recording of its theme, and one
// on the cache, shared by the commands that read it and taken alone by
// `cache clear`. The lock files live in the configuration folder, never in
// a profile, so Firefox never sees them.
#pragma once

#include <optional>
#include <string>

#include "base/error.h"
#include "platform/fs.h"

namespace velum {

// The lock file for a profile folder: named after the folder and a hash of
// its real path, in the configuration folder's ".locks" folder.
std::string ProfileLockPath(const std::string& profilePath);

// The lock file for the cache (beside the profile locks, so that clearing
// the cache does not remove it).
std::string CacheLockPath();

// Takes the profile's lock, saying at `level` on which profile it waits
// while another velum holds it. A requested stop ends the wait with an
// error.
Result<FileLock> LockProfile(const std::string& profilePath, int level);

// Takes the profile's lock only when no other run holds it; nothing when
// one does.
Result<std::optional<FileLock>> TryLockProfile(const std::string& profilePath);

// Takes the cache lock shared (installs, downloads) or alone (clearing),
// saying so while it waits.
Result<FileLock> LockCache(bool exclusive);

}  // namespace velum
