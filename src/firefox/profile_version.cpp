#include "firefox/profile_version.h"

#include <re2/re2.h>

#include "base/paths.h"
#include "firefox/prefs.h"
#include "platform/fs.h"

namespace velum {

namespace {

// Firefox records its version with a patch level and, for test builds and
// extended-support releases, a suffix ("153.9.0", "135.0a1", "128.5.1esr");
// only the major and minor numbers matter here.
std::string majorMinorOnly(const std::string& recorded) {
  static const RE2 full(R"(([0-9]+)\.([0-9]+)(?:\.[0-9]+)?(?:[a-z]+[0-9]*)?)");
  std::string major, minor;
  if (RE2::FullMatch(recorded, full, &major, &minor)) return major + "." + minor;
  return recorded;
}

}  // namespace

ProfileVersion FirefoxVersionOf(const FirefoxProfile& profile) {
  Result<std::string> prefs = ReadFile(JoinPaths(profile.Path, "prefs.js"));
  if (!prefs.ok()) return {{}, Errorf("while reading file: %w", prefs.error())};

  Result<std::string> value =
      ValueOfUserPrefCall(*prefs, "browser.startup.homepage_override.mstone");
  if (!value.ok()) return {{}, Errorf("while getting value in prefs.js: %w", value.error())};

  Result<FirefoxVersion> version = NewFirefoxVersion(majorMinorOnly(*value));
  if (!version.ok()) {
    return {{}, Errorf("while parsing version string %q: %w", *value, version.error())};
  }
  return {*version, std::nullopt};
}

}  // namespace velum
