#include "commands/compatibility_report.h"

#include "base/text.h"
#include "base/visible.h"
#include "console/printers.h"
#include "firefox/constraint.h"
#include "firefox/profile_version.h"
#include "firefox/profiles.h"

namespace velum {

Status reportIncompatibleProfiles(const Manifest& manifest,
                                  const std::vector<FirefoxProfile>& profiles, int level) {
  auto constraint = NewFirefoxVersionConstraint(manifest.FirefoxVersion);
  if (!constraint.ok()) {
    return Errorf("invalid firefox version constraint %q: %w", manifest.FirefoxVersion,
                  constraint.error());
  }
  struct Incompatible {
    FirefoxProfile profile;
    ProfileVersion version;
  };
  std::vector<Incompatible> incompatible;
  for (const FirefoxProfile& profile : profiles) {
    ProfileVersion read = FirefoxVersionOf(profile);
    if (read.error) warn("Couldn't get the Firefox version of profile %s", profile.Path);
    if (!constraint->FulfilledBy(read.version)) incompatible.push_back({profile, read});
  }
  if (incompatible.empty()) return {};
  // The theme by its name; the profiles are what may not fit.
  std::string theme = TrimSpace(manifest.ExplicitName);
  if (theme.empty()) theme = manifest.Name();
  if (theme.empty()) {
    lic(kBullet, level + 1,
        "[yellow]This theme is made for Firefox [bold]%s[reset][yellow]. These profiles run "
        "another version and could be incompatible with it:",
        constraint->sentence);
  } else {
    lic(kBullet, level + 1,
        "[yellow]The theme %s is made for Firefox [bold]%s[reset][yellow]. These profiles run "
        "another version and could be incompatible with it:",
        VisibleText(theme), constraint->sentence);
  }
  for (const auto& entry : incompatible) {
    lic(kBullet, level + 2, "%s [dim]([reset]version [blue][bold]%s[reset][dim])", entry.profile,
        entry.version.String());
  }
  return {};
}

}  // namespace velum
