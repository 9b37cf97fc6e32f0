// Firefox's own default preferences, as its installation ships them: the
// pref("NAME", VALUE); lines of greprefs.js and of the browser's
// defaults/preferences/*.js inside its omni.ja archives.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace velum {

// Preference name -> the value's source text (`true`, `"always-show"`, `3`)
// of every pref(), sticky_pref() and lockPref() line; a later line for the
// same name wins, as in Firefox.
std::map<std::string, std::string> ParseDefaultPrefs(std::string_view js);

// Whether an entry of omni.ja holds default preferences: greprefs.js,
// defaults/pref/*.js or defaults/preferences/*.js.
bool IsDefaultPrefsEntry(std::string_view name);

// Where the omni.ja archives of the Firefox installed in `firefoxDir` (the
// folder of its program) may lie, the application's after the platform's so
// that its values win: DIR/omni.ja, DIR/browser/omni.ja, and the same in
// ../Resources for macOS.
std::vector<std::string> OmniJaPaths(const std::string& firefoxDir);

}  // namespace velum
