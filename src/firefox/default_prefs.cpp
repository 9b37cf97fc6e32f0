#include "firefox/default_prefs.h"

#include "base/paths.h"
#include "base/text.h"
#include "base/user_pref_line.h"

namespace velum {

std::map<std::string, std::string> ParseDefaultPrefs(std::string_view js) {
  std::map<std::string, std::string> prefs;
  for (const std::string& raw : Split(std::string(js), "\n")) {
    std::string line = TrimSpace(raw);
    // The calls differ from user.js's only in their function's name.
    for (std::string_view call : {"pref(", "sticky_pref(", "lockPref("}) {
      if (!line.starts_with(call)) continue;
      // The attributes after the value ("sticky", "locked") change nothing
      // here.
      std::string rest = line.substr(call.size());
      for (std::string_view attribute : {", sticky)", ", locked)", ",sticky)", ",locked)"}) {
        rest = ReplaceAll(rest, std::string(attribute), ")");
      }
      auto parsed = ParseUserPrefLine("user_pref(" + rest);
      if (parsed && !parsed->commentedOut) prefs[parsed->name] = parsed->value;
      break;
    }
  }
  return prefs;
}

bool IsDefaultPrefsEntry(std::string_view name) {
  if (name == "greprefs.js") return true;
  for (std::string_view folder : {"defaults/pref/", "defaults/preferences/"}) {
    if (name.starts_with(folder) && name.ends_with(".js") &&
        name.find('/', folder.size()) == std::string_view::npos) {
      return true;
    }
  }
  return false;
}

std::vector<std::string> OmniJaPaths(const std::string& firefoxDir) {
  // On macOS the program lies in Contents/MacOS and the archives in
  // Contents/Resources.
  return {JoinPaths(firefoxDir, "omni.ja"), JoinPaths(firefoxDir, "browser", "omni.ja"),
          JoinPaths(firefoxDir, "..", "Resources", "omni.ja"),
          JoinPaths(firefoxDir, "..", "Resources", "browser", "omni.ja")};
}

}  // namespace velum
