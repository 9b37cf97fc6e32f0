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
#include "state/chosen_options.h"
#include "state/locks.h"
#include "state/registry.h"
#include "state/set_aside.h"

namespace velum {

namespace {

// A damaged record of velum's (the preferences kept from before velum, the
// options set) is reported and moved aside: it never keeps the user's own
// files from coming back. Returns whether the record can be used, that is
// whether it was readable or is gone now.
bool usableKeptPrefs(const std::string& path) {
  auto kept = ReadKeptPrefs(path);
  if (kept.ok()) return true;
  auto aside = SetAsideDamaged(JoinPaths(path, kKeptPrefsFile));
  if (!aside.ok()) {
    warn("%s; %s. The profile's own files are put back; prefs.js stays as it is.",
         kept.error().text(), aside.error().text());
    return false;
  }
  warn("%s. It is kept as %s; the profile's own files are put back, and prefs.js stays as it is.",
       kept.error().text(), *aside);
  return true;
}

bool usableChosenOptions(const std::string& fullName) {
  auto chosen = ChosenOptionsOf(fullName);
  if (chosen.ok()) return true;
  auto aside = SetAsideChosenOptions();
  if (!aside.ok()) {
    warn("%s; %s. The profile is put back without the options set.", chosen.error().text(),
         aside.error().text());
    return false;
  }
  warn("%s. It is kept as %s; the profile is put back without the options set.",
       chosen.error().text(), *aside);
  return true;
}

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
  const bool prefsUsable = usableKeptPrefs(path);
  const bool optionsUsable = usableChosenOptions(profile.FullName());
  // While Firefox holds the profile nothing changes.
  if (prefsUsable) {
    auto plan = PlanPrefsPutBack(path, {});
    if (!plan.ok()) return Errorf("while restoring profile %q: %w", BaseName(path), plan.error());
    if (Status s = CheckPrefsCanBePutBack(path, *plan); !s.ok()) {
      return Errorf("while restoring profile %q: %w", BaseName(path), s.error());
    }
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
  if (optionsUsable) {
    if (Status s = UndoChosenOptions(path, profile.FullName()); !s.ok()) {
      return Errorf("while taking back the options set in profile %q: %w", BaseName(path),
                    s.error());
    }
  }
  // The kept preferences go back once the theme's user.js has left the
  // profile: until then a start of Firefox writes the theme's values into
  // prefs.js again, and the kept values must still be there to undo that.
  if (prefsUsable) {
    if (Status s = PutKeptPrefsBack(path); !s.ok()) {
      return Errorf("while restoring profile %q: %w", BaseName(path), s.error());
    }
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
