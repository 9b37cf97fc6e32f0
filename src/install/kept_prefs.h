// The preferences a theme's user.js changes, as they were before velum:
// Firefox copies user.js into prefs.js at each start, so taking a user.js
// away resets nothing. Before an installation, velum keeps the prefs.js
// value of every preference the new user.js sets (or the fact that it was
// absent) in prefs.before-velum.json, once per preference: the first value
// kept is the one from before velum. Putting them back (restore, or another
// theme that does not set them) returns prefs.js to those values.
#pragma once

#include <optional>
#include <set>
#include <string>

#include "base/error.h"
#include "firefox/prefs_edit.h"

namespace velum {

inline constexpr const char* kKeptPrefsFile = "prefs.before-velum.json";

// Whether the profile holds kept preferences.
bool HasKeptPrefs(const std::string& profilePath);

// The kept values; empty when nothing is kept.
Result<PrefValues> ReadKeptPrefs(const std::string& profilePath);

// The names of the preferences a user.js file sets; none when the file does
// not exist.
Result<std::set<std::string>> PrefsSetBy(const std::string& userJSPath);

// Adds to the kept preferences those of `names` not kept yet, with their
// values in prefs.js now.
Status KeepPrefs(const std::string& profilePath, const std::set<std::string>& names);

// Putting kept preferences back, worked out before anything is written.
struct PrefsPutBack {
  std::string before;  // prefs.js now (empty when it is missing)
  std::string after;   // prefs.js with the kept values back
  bool prefsExists = false;
  PrefValues remaining;  // what stays kept: the preferences the theme still sets
  bool keptChanges = false;

  bool changesPrefs() const { return prefsExists && after != before; }
};

// Every kept preference not in `stillSet` goes back to its kept value in
// prefs.js, or out of it where it was absent.
Result<PrefsPutBack> PlanPrefsPutBack(const std::string& profilePath,
                                      const std::set<std::string>& stillSet);

// The error to show when the plan would change prefs.js while Firefox holds
// the profile (Firefox would write its own values over it on leaving).
Status CheckPrefsCanBePutBack(const std::string& profilePath, const PrefsPutBack& plan);

// Carries the plan out after that check: prefs.js is replaced atomically,
// then the kept file is rewritten (removed once nothing is kept).
Status ApplyPrefsPutBack(const std::string& profilePath, const PrefsPutBack& plan);

// Restore: puts every kept preference back (after the check above).
Status PutKeptPrefsBack(const std::string& profilePath);

// An installation whose user.js sets `names`: the error CheckPrefsCanBePutBack
// gives for the plan with those names still set.
Status CheckPrefsForInstall(const std::string& profilePath, const std::set<std::string>& names);

// An installation whose user.js sets `names`: keeps those not kept yet, then
// puts back the kept ones it does not set.
Status UpdatePrefsForInstall(const std::string& profilePath, const std::set<std::string>& names);

// prefs.js and the kept file as they are, for taking an installation back.
struct PrefsSnapshot {
  std::optional<std::string> prefs;
  std::optional<std::string> kept;
};
Result<PrefsSnapshot> SnapshotPrefs(const std::string& profilePath);
// Writes back whichever of the two differs from the snapshot.
Status RestorePrefsSnapshot(const std::string& profilePath, const PrefsSnapshot& snapshot);

}  // namespace velum
