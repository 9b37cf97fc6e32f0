#include "commands/restore.h"

#include "base/paths.h"
#include "commands/profile_choice.h"
#include "console/printers.h"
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
#include "state/registry.h"

namespace velum {

namespace {

// Each step can be repeated: a restore stopped anywhere (a kill, a failed
// write of currently.yaml) is finished by running it again, and a profile
// whose originals are back is never changed again.
Status restoreProfile(const std::string& path, int level) {
  FirefoxProfile profile = FirefoxProfileFromPath(path);
  auto lock = LockProfile(path, level);
  if (!lock.ok()) return lock.error();
  auto recorded = CurrentThemeByProfile();
  if (!recorded.ok()) return recorded.error();
  const bool isRecorded = recorded->contains(profile.FullName());
  const bool kept = HasKeptOriginals(path);
  if (!isRecorded && !kept && !HasKeptPrefs(path)) {
    lic(kBullet, level, "[yellow]Profile %s[reset][yellow] has no velum theme applied, skipping.",
        profile);
    return {};
  }
  SweepStale(path, kProfileTemporaryPrefix);
  // The preferences first: while Firefox holds the profile nothing changes.
  if (Status s = PutKeptPrefsBack(path); !s.ok()) {
    return Errorf("while restoring profile %q: %w", BaseName(path), s.error());
  }
  if (kept) {
    lic(kBullet, level, "Putting back the profile's own chrome/ folder and user.js");
    if (Status s = PutOriginalsBack(path); !s.ok()) {
      return Errorf("while restoring profile %q: %w", BaseName(path), s.error());
    }
  } else {
    // Nothing kept could take the place of what is there: it stays.
    warn("Nothing of profile %s's own was kept: its chrome/ folder and user.js stay as they are.",
         BaseName(path));
  }
  if (Status s = UndoChosenOptions(path, profile.FullName()); !s.ok()) {
    return Errorf("while taking back the options set in profile %q: %w", BaseName(path), s.error());
  }
  if (isRecorded) {
    if (Status s = ForgetCurrentTheme(profile.FullName()); !s.ok()) {
      return Errorf("while forgetting current theme for profile %q: %w", BaseName(path), s.error());
    }
  }
  if (Status s = FinishPuttingBack(path); !s.ok()) {
    return Errorf("while restoring profile %q: %w", BaseName(path), s.error());
  }
  return {};
}

}  // namespace

Status RunCommandRestore(const Options& options) {
  auto targets = chooseTargetProfiles(options, Manifest{}, 0, OSName(),
                                     "Please select profiles to put back as they were");
  if (!targets.ok()) return targets.error();
  if (Status stop = StopRequested(); !stop.ok()) return stop;
  if (targets->noneSelected) return {};

  const auto& paths = targets->paths;
  const bool several = paths.size() > 1;
  for (const auto& path : paths) {
    if (Status stop = StopRequested(); !stop.ok()) return stop;
    if (several) lic(kBullet, 0, "With profile %s", BaseName(path));
    if (Status s = restoreProfile(path, several ? 1 : 0); !s.ok()) return s;
  }
  for (const auto& path : paths) {
    if (FirefoxHoldsProfile(path)) {
      warn("Firefox is running with profile %s: the change shows after Firefox is restarted.",
           BaseName(path));
    } else if (Status s = ClearStartupCache(OSName(), path); !s.ok()) {
      warn("%s", s.error().text());
    }
  }
  return {};
}

}  // namespace velum
