// Putting a staged installation in place of a profile's chrome folder and
// user.js, keeping one backup generation, in steps that can be taken back
// until the installation is committed.
//
// Going out, the old chrome.bak (and user.js.bak) is parked in the staging
// folder and the current chrome (user.js) becomes the backup; coming in, the
// staged ones take their place. Rolling back walks the same renames
// backwards, so the profile ends exactly as it was; committing removes the
// staging folder with the parked old backups.
#pragma once

#include "base/error.h"
#include "install/staging.h"

namespace velum {

struct ProfileSwap {
  StagedInstall staged;
  bool started = false;             // MoveOldChromeOut was called
  bool hadChrome = false;           // the profile had a chrome folder
  bool parkedChromeBackup = false;  // the old chrome.bak is in the staging folder
  bool chromeOut = false;           // chrome became chrome.bak
  bool chromeIn = false;            // the staged chrome became chrome
  bool parkedUserJSBackup = false;
  bool userJSOut = false;
  bool userJSIn = false;
};

// chrome → chrome.bak (the old chrome.bak parked). Fails with
// "while backing up chrome directory: ...".
Status MoveOldChromeOut(ProfileSwap& swap);

// The staged chrome → chrome (never replacing one that appeared meanwhile:
// "mkdir PROFILE/chrome: file exists"), then user.js → user.js.bak and the
// staged user.js, if any, → user.js.
Status MoveNewIn(ProfileSwap& swap);

// Undoes every step taken, newest first, and removes the staging folder.
// Something that appeared at chrome meanwhile (made by a hook) goes with
// the staging folder.
Status RollBack(ProfileSwap& swap);

// Keeps the new state: removes the staging folder and the old backups
// parked in it.
Status Commit(ProfileSwap& swap);

}  // namespace velum
