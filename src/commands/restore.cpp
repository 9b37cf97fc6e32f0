#include "commands/restore.h"

#include "base/paths.h"
#include "commands/hand_edits.h"
#include "commands/profile_choice.h"
#include "console/printers.h"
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
#include "state/locks.h"
#include "state/registry.h"

namespace velum {

namespace {

// Each step can be repeated: a restore stopped anywhere (a kill, a failed
// write of currently.yaml) is finished by running it again, and a profile
// whose originals are back is never changed again.
Result<EditsVerdict> restoreProfile(const std::string& path, bool replaceEdits, int level) {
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
    return EditsVerdict::Go;
  }
  // Putting the originals back replaces the theme's files: changes made to
  // them by hand are the user's to decide about, and kept first.
  if (isRecorded && kept) {
    auto verdict = SettleHandEdits(path, replaceEdits, level);
    if (!verdict.ok()) return verdict.error();
    if (*verdict != EditsVerdict::Go) return *verdict;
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
  if (targets->noneSelected) return {};

  const auto& paths = targets->paths;
  const bool several = paths.size() > 1;
  std::vector<std::string> skipped;
  for (const auto& path : paths) {
    if (Status stop = StopRequested(); !stop.ok()) return stop;
    if (several) lic(kBullet, 0, "With profile %s", BaseName(path));
    auto verdict = restoreProfile(path, options.Bool("--replace-edits"), several ? 1 : 0);
    if (!verdict.ok()) return verdict.error();
    if (*verdict == EditsVerdict::SkipNoTerminal) skipped.push_back(path);
  }
  for (const auto& path : paths) {
    if (FirefoxHoldsProfile(path)) {
      warn("Firefox is running with profile %s: the change shows after Firefox is restarted.",
           BaseName(path));
    } else if (Status s = ClearStartupCache(OSName(), path); !s.ok()) {
      warn("%s", s.error().text());
    }
  }
  if (!skipped.empty()) return SkippedForEdits(skipped);
  return {};
}

}  // namespace velum
