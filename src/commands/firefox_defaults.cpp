#include "commands/firefox_defaults.h"

#include <optional>

#include "base/paths.h"
#include "console/printers.h"
#include "fetch/zip_entries.h"
#include "firefox/default_prefs.h"
#include "firefox/firefox_program.h"
#include "platform/fs.h"

namespace velum {

namespace {

constexpr size_t kMaxPrefsEntryBytes = 16 * 1024 * 1024;

}  // namespace

std::map<std::string, std::string> FirefoxDefaultsIn(const std::string& firefoxDir) {
  std::map<std::string, std::string> prefs;
  for (const std::string& archive : OmniJaPaths(firefoxDir)) {
    auto kind = StatPath(archive);
    if (!kind.ok()) continue;
    auto entries = ReadZipEntries(
        archive, [](const std::string& name) { return IsDefaultPrefsEntry(name); },
        kMaxPrefsEntryBytes);
    if (!entries.ok()) {
      d("couldn't read Firefox's default preferences: %s", entries.error().text());
      continue;
    }
    // greprefs.js first, the defaults folders after it, as Firefox reads them.
    if (auto gre = entries->find("greprefs.js"); gre != entries->end()) {
      for (auto& [name, value] : ParseDefaultPrefs(gre->second)) prefs[name] = value;
    }
    for (const auto& [entry, text] : *entries) {
      if (entry == "greprefs.js") continue;
      for (auto& [name, value] : ParseDefaultPrefs(text)) prefs[name] = value;
    }
  }
  return prefs;
}

const std::map<std::string, std::string>& InstalledFirefoxDefaults() {
  static const std::map<std::string, std::string> defaults = [] {
    auto program = FindFirefox();
    if (!program.ok()) return std::map<std::string, std::string>{};
    auto real = RealPath(*program);
    return FirefoxDefaultsIn(DirName(real.ok() ? *real : *program));
  }();
  return defaults;
}

}  // namespace velum
