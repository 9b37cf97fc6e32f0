// The profiles whose theme options the options and set commands work on, and
// what each holds now.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/error.h"
#include "cli/options.h"
#include "install/installed_options.h"
#include "state/chosen_options.h"

namespace velum {

struct ProfileThemeOptions {
  std::string path;
  std::string fullName;  // the folder's name
  std::string key;       // the key of the records (see record_keys.h)
  std::string shown;     // the profile as every command names it (display form)
  std::string theme;     // the theme reference recorded for the profile
  InstalledOptions installed;
  ChosenOptions chosen;  // set for this theme (none when they were set for another)
  std::map<std::string, std::string> userJSValues;  // the profile's user.js, active lines
  std::map<std::string, std::string> prefsValues;   // its prefs.js
  // Firefox's own preferences among the options: name -> Firefox's default
  // value (source text), from the installed Firefox.
  std::map<std::string, std::string> firefoxDefaults;
};

struct OptionValueNow {
  std::optional<OptionSetting> setting;  // nothing: not set anywhere
  std::string source;                    // "velum", "user.js", "prefs.js", "firefox" or ""
};

// What velum set, else what the profile's user.js sets (Firefox reads it at
// every start, over prefs.js), else what its prefs.js holds, else, for one
// of Firefox's own preferences, Firefox's default (source "firefox").
OptionValueNow CurrentOptionValue(const ProfileThemeOptions& profile, const ThemeOption& option);

// The chosen profiles that have a recorded theme, with their options. With
// `quiet` nothing is printed or asked: --profiles as given, else every
// profile. Otherwise profiles are chosen as the use command does (under
// `heading`) and those without a theme are skipped with a line saying so;
// choosing none, or none with a theme, is then a failure that says so.
Result<std::vector<ProfileThemeOptions>> ProfilesWithThemeOptions(const Options& options,
                                                                  const std::string& heading,
                                                                  bool quiet);

// The profiles the options command shows. Without --profiles and -a: when
// at most one profile has a velum theme, that one (or none), without a
// question; when several have one and there is no terminal to ask on, all
// of them; else as ProfilesWithThemeOptions.
// Marks the options that are Firefox's own preferences (those `defaults`
// holds): their default is kept in the profile's record, an on/off default
// makes them on/off, and a text default is one of a choice's values.
void MarkFirefoxOptions(ProfileThemeOptions& profile,
                        const std::map<std::string, std::string>& defaults);

Result<std::vector<ProfileThemeOptions>> ProfilesToShowOptionsOf(const Options& options,
                                                                 const std::string& heading,
                                                                 bool quiet);

}  // namespace velum
