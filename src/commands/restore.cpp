#include "commands/restore.h"

#include "base/paths.h"
#include "commands/profile_choice.h"
#include "console/printers.h"
#include "firefox/profiles.h"
#include "firefox/running.h"
#include "install/originals.h"
#include "install/staging.h"
#include "install/sweep.h"
#include "platform/env.h"
#include "platform/signals.h"
#include "state/locks.h"
#include "state/registry.h"

namespace velum {

namespace {

Status restoreProfile(const std::string& path, int level) {
  FirefoxProfile profile = FirefoxProfileFromPath(path);
  auto lock = LockProfile(path, level);
  if (!lock.ok()) return lock.error();
  SweepStale(path, kProfileTemporaryPrefix);
  auto recorded = CurrentThemeByProfile();
  if (!recorded.ok()) return recorded.error();
  if (!recorded->contains(profile.FullName()) && !HasKeptOriginals(path)) {
    lic(kBullet, level, "[yellow]Profile %s[reset][yellow] has no velum theme applied, skipping.",
        profile);
    return {};
  }
  lic(kBullet, level, "Putting back the profile's own chrome/ folder and user.js");
  if (Status s = PutOriginalsBack(path); !s.ok()) {
    return Errorf("while restoring profile %q: %w", BaseName(path), s.error());
  }
  if (Status s = ForgetCurrentTheme(profile.FullName()); !s.ok()) {
    return Errorf("while forgetting current theme for profile %q: %w", BaseName(path), s.error());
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
    }
  }
  return {};
}

}  // namespace velum
