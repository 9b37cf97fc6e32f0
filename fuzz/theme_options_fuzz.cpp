// Stylesheet and user.js text -> the theme's options, velum's block of chosen
// options written into the text (twice gives the same text) and a prefs.js
// edit of the same preferences.
#include <cstdlib>

#include "firefox/prefs_edit.h"
#include "fuzz_support.h"
#include "install/option_block.h"
#include "theme/pref_notes.h"
#include "theme/pref_scan.h"
#include "theme/theme_options.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace velum;
  const std::string text = fuzz::Text(data, size);
  StylesheetScan scan;
  ScanStylesheet(text, scan);
  auto notes = ReadPrefNotes(text);
  auto options = GatherThemeOptions(scan, notes);

  std::map<std::string, OptionSetting> chosen;
  std::map<std::string, std::optional<std::string>> prefs;
  for (const auto& option : options) {
    auto value = ReadOptionValue(option, option.values.empty() ? "on" : option.values.front());
    if (!value.ok()) continue;
    chosen[option.name] = *value;
    prefs[option.name] = PrefValueSource(*value);
  }
  for (const auto& [name, note] : notes) {
    if (chosen.size() > 8) break;
    chosen[name] = OptionSetting{.text = note.description};
  }
  std::string once = WithChosenOptions(text, chosen);
  if (WithChosenOptions(once, chosen) != once) std::abort();
  (void)WithChosenOptions(once, {});
  (void)WithUserPrefs(text, prefs);
  return 0;
}
