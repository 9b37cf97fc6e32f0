// The user's own chrome folder and user.js from before velum's first
// installation into a profile, kept once as chrome.before-velum and
// user.js.before-velum. velum never overwrites or deletes them; only putting
// the profile back (restore) consumes them.
#pragma once

#include <string>

#include "base/error.h"

namespace velum {

struct KeptOriginals {
  bool chrome = false;  // chrome.before-velum was made by this call
  bool userJS = false;  // user.js.before-velum was made by this call
};

// Copies the profile's chrome folder and user.js, where they exist and no
// copy is kept yet, to their before-velum names. Each copy is made under a
// temporary name inside the profile and renamed when whole.
Result<KeptOriginals> KeepOriginals(const std::string& profilePath);

// Removes the copies that KeepOriginals made (when the installation that
// made them is rolled back).
Status DropKeptOriginals(const std::string& profilePath, const KeptOriginals& kept);

// Whether the profile holds a kept chrome folder or user.js.
bool HasKeptOriginals(const std::string& profilePath);

// Puts the kept originals back: the current chrome and user.js become the
// backups (chrome.bak, user.js.bak) and the before-velum ones take their
// place; where none was kept, the profile is left without one.
Status PutOriginalsBack(const std::string& profilePath);

}  // namespace velum
