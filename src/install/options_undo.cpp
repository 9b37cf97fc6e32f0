#include "install/options_undo.h"

#include "base/paths.h"
#include "firefox/prefs_edit.h"
#include "firefox/running.h"
#include "install/option_block.h"
#include "platform/fs.h"
#include "state/chosen_options.h"

namespace velum {

namespace {

constexpr FileMode kPrefsMode = 0600;

Status dropFromPrefsJS(const std::string& profilePath, const ChosenOptions& chosen) {
  const std::string path = JoinPaths(profilePath, "prefs.js");
  auto text = ReadFile(path);
  if (!text.ok()) return IsNotFound(text.error()) ? Status{} : text.error();
  auto now = UserPrefValues(*text);
  std::map<std::string, std::optional<std::string>> drop;
  for (const auto& [name, setting] : chosen.values) {
    auto found = now.find(name);
    if (found != now.end() && found->second == PrefValueSource(setting)) drop[name] = std::nullopt;
  }
  if (drop.empty()) return {};
  auto target = RealPath(path);
  return AtomicWriteFile(target.ok() ? *target : path, EditPrefs(*text, drop), kPrefsMode);
}

}  // namespace

Status UndoChosenOptions(const std::string& profilePath, const std::string& profileFullName) {
  auto chosen = ChosenOptionsOf(profileFullName);
  if (!chosen.ok()) return chosen.error();
  if (Status s = WriteChosenOptions(JoinPaths(profilePath, "user.js"), {}); !s.ok()) return s;
  if (chosen->values.empty()) return {};
  if (!FirefoxHoldsProfile(profilePath)) {
    if (Status s = dropFromPrefsJS(profilePath, *chosen); !s.ok()) {
      return Errorf("while taking the options out of prefs.js: %w", s.error());
    }
  }
  return ForgetChosenOptions(profileFullName);
}

}  // namespace velum
