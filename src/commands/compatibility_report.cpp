#include "commands/compatibility_report.h"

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
    if (read.error) warn("Couldn't get firefox version for profile %s", profile.Path);
    if (!constraint->FulfilledBy(read.version)) incompatible.push_back({profile, read});
  }
  if (incompatible.empty()) return {};
  lic(kBullet, level + 1,
      "[yellow]This theme ensures compatibility with firefox [bold]%s[reset][yellow]. The "
      "following themes could be incompatible:",
      constraint->sentence);
  for (const auto& entry : incompatible) {
    lic(kBullet, level + 2, "%s [dim]([reset]version [blue][bold]%s[reset][dim])", entry.profile,
        entry.version.String());
  }
  return {};
}

}  // namespace velum
