#include "commands/restore.h"

#include "base/paths.h"
#include "commands/hand_edits.h"
#include "commands/profile_choice.h"
#include "commands/profile_records.h"
#include "console/printers.h"
#include "firefox/browsers.h"
#include "firefox/profiles.h"
#include "firefox/running.h"
#include "firefox/startup_cache.h"
#include "install/kept_edits.h"
#include "install/kept_prefs.h"
#include "install/options_undo.h"
#include "install/originals.h"
#include "install/staging.h"
#include "install/sweep.h"
#include "platform/env.h"
#include "platform/signals.h"
#include "state/chosen_options.h"
#include "state/locks.h"
#include "state/record_keys.h"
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

bool usableChosenOptions(const std::string& key) {
  auto chosen = ChosenOptionsOf(key);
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
// Restores one profile; `restored` tells whether it had anything of velum's
// to take back (left as it is when its hand edits are kept).
Result<EditsVerdict> restoreProfile(const std::string& path, bool replaceEdits, int level,
                                    bool& restored) {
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
    return EditsVerdict::Go;
  }
  // Putting the originals back replaces the theme's files: changes made to
  // them by hand are the user's to decide about, and kept first.
  restored = true;
  if (isRecorded && kept) {
    auto verdict = SettleHandEdits(path, replaceEdits, level);
    if (!verdict.ok()) return verdict.error();
    if (*verdict != EditsVerdict::Go) return *verdict;
  }
  SweepStale(path, kProfileTemporaryPrefix);
  const bool prefsUsable = usableKeptPrefs(path);
  const bool optionsUsable = usableChosenOptions(key);
  // While Firefox holds the profile nothing changes.
  if (prefsUsable) {
    auto plan = PlanPrefsPutBack(path, {});
    if (!plan.ok()) return Errorf("while restoring profile %q: %w", path, plan.error());
    if (Status s = CheckPrefsCanBePutBack(path, *plan); !s.ok()) {
      return Errorf("while restoring profile %q: %w", path, s.error());
    }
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
  if (optionsUsable) {
    if (Status s = UndoChosenOptions(path, key); !s.ok()) {
      return Errorf("while taking back the options set in profile %q: %w", path, s.error());
    }
  }
  // The kept preferences go back once the theme's user.js has left the
  // profile: until then a start of Firefox writes the theme's values into
  // prefs.js again, and the kept values must still be there to undo that.
  if (prefsUsable) {
    if (Status s = PutKeptPrefsBack(path); !s.ok()) {
      return Errorf("while restoring profile %q: %w", path, s.error());
    }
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
  if (auto edits = KeptEditFolders(path); !edits.empty()) {
    lic(kBullet, level, "Changes made by hand that velum kept stay in %s (%d %s)",
        JoinPaths(path, kKeptEditsFolder), edits.size(), edits.size() == 1 ? "copy" : "copies");
  }
  return EditsVerdict::Go;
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
  std::vector<std::string> skipped;
  bool anyThemed = false;
  for (const auto& path : paths) {
    if (Status stop = StopRequested(); !stop.ok()) return stop;
    if (several) lic(kBullet, 0, "With profile %s", ShownProfile(path));
    bool changed = false;
    auto verdict =
        restoreProfile(path, options.Bool("--replace-edits"), several ? 1 : 0, changed);
    if (!verdict.ok()) return verdict.error();
    if (*verdict == EditsVerdict::SkipNoTerminal) skipped.push_back(path);
    if (changed) anyThemed = true;
    if (changed && *verdict == EditsVerdict::Go) restored.push_back(path);
  }
  if (!anyThemed) {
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
  if (!skipped.empty()) return SkippedForEdits(skipped);
  return {};
}

}  // namespace velum
