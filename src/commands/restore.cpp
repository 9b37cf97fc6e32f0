#include "commands/restore.h"

#include "base/paths.h"
#include "commands/profile_choice.h"
#include "commands/profile_records.h"
#include "console/printers.h"
#include "firefox/browsers.h"
#include "firefox/profiles.h"
#include "firefox/running.h"
#include "firefox/startup_cache.h"
#include "install/kept_prefs.h"
#include "install/options_undo.h"
#include "install/originals.h"
#include "install/staging.h"
#include "install/sweep.h"
#include "platform/env.h"
#include "platform/signals.h"
#include "state/locks.h"
#include "state/record_keys.h"
#include "state/registry.h"

namespace velum {

namespace {

// Each step can be repeated: a restore stopped anywhere (a kill, a failed
// write of currently.yaml) is finished by running it again, and a profile
// whose originals are back is never changed again.
// Restores one profile; `restored` tells whether it had anything of velum's
// to take back.
Status restoreProfile(const std::string& path, int level, bool& restored) {
  restored = false;
  FirefoxProfile profile = ShownProfile(path);
  const std::string key = ProfileKey(path);
  auto lock = LockProfile(path, level);
  if (!lock.ok()) return lock.error();
  auto recorded = CurrentThemeByProfile();
  if (!recorded.ok()) return recorded.error();
  const bool isRecorded = recorded->contains(key);
  const bool kept = HasKeptOriginals(path);
  if (!isRecorded && !kept && !HasKeptPrefs(path)) {
    lic(kBullet, level, "[yellow]Profile %s[reset][yellow] has no velum theme applied, skipping.",
        profile);
    return {};
  }
  restored = true;
  SweepStale(path, kProfileTemporaryPrefix);
  // The preferences first: while Firefox holds the profile nothing changes.
  if (Status s = PutKeptPrefsBack(path); !s.ok()) {
    return Errorf("while restoring profile %q: %w", path, s.error());
  }
  if (kept) {
    lic(kBullet, level, "Putting back the profile's own chrome/ folder and user.js");
    if (Status s = PutOriginalsBack(path); !s.ok()) {
      return Errorf("while restoring profile %q: %w", path, s.error());
    }
  } else {
    // Nothing kept could take the place of what is there: it stays.
    warn("Nothing of profile %s's own was kept: its chrome/ folder and user.js stay as they are.",
         profile);
  }
  if (Status s = UndoChosenOptions(path, key); !s.ok()) {
    return Errorf("while taking back the options set in profile %q: %w", path, s.error());
  }
  if (isRecorded) {
    if (Status s = ForgetCurrentTheme(key); !s.ok()) {
      return Errorf("while forgetting current theme for profile %q: %w", path, s.error());
    }
  }
  if (Status s = FinishPuttingBack(path); !s.ok()) {
    return Errorf("while restoring profile %q: %w", path, s.error());
  }
  lic(kCheck, level, "Restored profile %s", profile);
  return {};
}

}  // namespace

Status RunCommandRestore(const Options& options) {
  auto targets = chooseTargetProfiles(options, Manifest{}, 0, OSName(),
                                      "Please select profiles to put back as they were");
  if (!targets.ok()) return targets.error();
  if (Status stop = StopRequested(); !stop.ok()) return stop;
  if (targets->noneSelected) return NothingDone("No profile chosen: nothing was restored.");

  const auto& paths = targets->paths;
  AdoptOldRecords(options, paths);
  const bool several = paths.size() > 1;
  std::vector<std::string> restored;
  for (const auto& path : paths) {
    if (Status stop = StopRequested(); !stop.ok()) return stop;
    if (several) lic(kBullet, 0, "With profile %s", ShownProfile(path));
    bool changed = false;
    if (Status s = restoreProfile(path, several ? 1 : 0, changed); !s.ok()) return s;
    if (changed) restored.push_back(path);
  }
  if (restored.empty()) {
    return NothingDone(several
                           ? "None of the chosen profiles has a velum theme: nothing was restored."
                           : "The profile has no velum theme: nothing was restored.");
  }
  for (const auto& path : restored) {
    if (FirefoxHoldsProfile(path)) {
      FirefoxProfile profile = ShownProfile(path);
      warn("%s is running with profile %s: the change shows after it is restarted.",
           BrowserById(profile.BrowserId).name, profile);
    } else if (Status s = ClearStartupCache(OSName(), path); !s.ok()) {
      warn("%s", s.error().text());
    }
  }
  return {};
}

}  // namespace velum
