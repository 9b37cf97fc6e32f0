// The user's own files from before velum's first installation into a
// profile, kept as one unit: the folder before-velum holds copies of the
// profile's chrome, user.js, chrome.bak and user.js.bak as they were (an
// entry missing from it was missing from the profile). The folder is built
// under a temporary name and renamed when whole, so it is either complete or
// not there. velum never changes it; only putting the profile back (restore)
// consumes it.
//
// Putting back is made of steps that can each be repeated, so a restore
// stopped at any point (a kill, a full disk, a failed write of
// currently.yaml) is finished by running it again:
//  1. the profile's current chrome, user.js and their backups go into the
//     folder velum-theme.set-aside (the kept originals are all in
//     before-velum, so nothing the user made is only there);
//  2. before-velum is renamed before-velum.putting-back: from here on the
//     profile's entries are never moved aside again;
//  3. each kept entry is renamed back to its place; then the set-aside
//     chrome and user.js become chrome.bak and user.js.bak where the user
//     had none, and the rest of the set-aside folder is removed;
//  4. once the profile's record is gone, FinishPuttingBack removes the empty
//     before-velum.putting-back.
// Copies kept by an older velum (chrome.before-velum, user.js.before-velum)
// are taken into before-velum first.
#pragma once

#include <string>

#include "base/error.h"

namespace velum {

inline constexpr const char* kKeptOriginalsFolder = "before-velum";

struct KeptOriginals {
  bool made = false;  // before-velum was made by this call
};

// Keeps the profile's chrome, user.js, chrome.bak and user.js.bak as one
// unit when nothing is kept yet. A putting back that was stopped is finished
// first, so that what is kept is the user's own.
Result<KeptOriginals> KeepOriginals(const std::string& profilePath);

// Removes the unit that KeepOriginals made (when the installation that made
// it is rolled back).
Status DropKeptOriginals(const std::string& profilePath, const KeptOriginals& kept);

// Whether the profile holds kept originals or a putting back under way.
bool HasKeptOriginals(const std::string& profilePath);

// Steps 1 to 3 above, from wherever an earlier attempt stopped. A profile
// with nothing kept is left as it is.
Status PutOriginalsBack(const std::string& profilePath);

// Step 4: removes what is left of a finished putting back.
Status FinishPuttingBack(const std::string& profilePath);

}  // namespace velum
