#include "firefox/profile_version.h"

#include <re2/re2.h>

#include "base/paths.h"
#include "base/text.h"
#include "firefox/browsers.h"
#include "firefox/prefs.h"
#include "firefox/prefs_file.h"
#include "platform/fs.h"

namespace velum {

namespace {

// Firefox records its version with a patch level and, for test builds and
// extended-support releases, a suffix ("153.9.0", "135.0a1", "128.5.1esr");
// only the major and minor numbers matter here.
std::string majorMinorOnly(const std::string& recorded) {
  static const RE2 full(R"(([0-9]+)\.([0-9]+)(?:\.[0-9]+)?(?:(?:[a-z]+|-)[0-9]*)?)");
  std::string major, minor;
  if (RE2::FullMatch(recorded, full, &major, &minor)) return major + "." + minor;
  return recorded;
}

// A version preference of prefs.js, read as a version.
Result<FirefoxVersion> versionPref(const std::string& prefs, const std::string& name) {
  Result<std::string> value = ValueOfUserPrefCall(prefs, name);
  if (!value.ok()) return Errorf("while getting value in prefs.js: %w", value.error());
  Result<FirefoxVersion> version = NewFirefoxVersion(majorMinorOnly(*value));
  if (!version.ok()) {
    return Errorf("while parsing version string %q: %w", *value, version.error());
  }
  return *version;
}

// LastVersion= of the profile's compatibility.ini: the version, "_", the
// build identifier ("153.0_20250101000000/20250101000000").
Result<FirefoxVersion> versionOfCompatibilityIni(const std::string& profilePath) {
  auto text = ReadRegularFile(JoinPaths(profilePath, "compatibility.ini"), 64 * 1024);
  if (!text.ok()) return text.error();
  static const RE2 lastVersion(R"((?m)^[ \t]*LastVersion[ \t]*=[ \t]*([^_\r\n]+))");
  std::string value;
  if (!RE2::PartialMatch(*text, lastVersion, &value)) return Error("no LastVersion");
  return NewFirefoxVersion(majorMinorOnly(TrimSpace(value)));
}

}  // namespace

std::string ProfileVersion::String() const {
  return error ? "unknown" : version.String();
}

ProfileVersion FirefoxVersionOf(const FirefoxProfile& profile) {
  // A browser with its own numbering (Zen 1.7, Waterfox 6.5) records its
  // own version in compatibility.ini and extensions.lastAppVersion; only the
  // milestone and extensions.lastPlatformVersion name the Firefox (Gecko)
  // version it is built on.
  const bool ownNumbering = !BrowserById(profile.BrowserId).firefoxNumbering;
  Result<std::string> prefs =
      ReadRegularFile(JoinPaths(profile.Path, "prefs.js"), kMaxPrefsFileBytes);
  Result<FirefoxVersion> first = Error("");
  if (!prefs.ok()) {
    first = Errorf("while reading file: %w", prefs.error());
  } else {
    first = versionPref(*prefs, "browser.startup.homepage_override.mstone");
  }
  if (first.ok()) return {*first, std::nullopt};

  if (prefs.ok()) {
    if (auto platform = versionPref(*prefs, "extensions.lastPlatformVersion"); platform.ok()) {
      return {*platform, std::nullopt};
    }
  }
  if (ownNumbering) return {{}, first.error()};
  if (auto compatibility = versionOfCompatibilityIni(profile.Path); compatibility.ok()) {
    return {*compatibility, std::nullopt};
  }
  if (prefs.ok()) {
    if (auto last = versionPref(*prefs, "extensions.lastAppVersion"); last.ok()) {
      return {*last, std::nullopt};
    }
  }
  return {{}, first.error()};
}

}  // namespace velum
