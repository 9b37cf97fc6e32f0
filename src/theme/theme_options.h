// A theme's options: the preferences its stylesheets test, with what its
// user.js says about them, and the reading of a value typed for one.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/error.h"
#include "state/chosen_options.h"
#include "theme/pref_notes.h"
#include "theme/pref_scan.h"

namespace velum {

enum class OptionKind {
  Switch,  // on/off: only ever tested on its own
  Choice,  // one of `values`: only ever compared to values
  Text,    // any text: tested on its own and compared to `values`
};

struct ThemeOption {
  std::string name;
  std::string group;  // the name before its last dot
  OptionKind kind = OptionKind::Switch;
  // The texts the stylesheets compare it to; for a choice also the value the
  // theme's user.js gives, first when the stylesheets never name it.
  std::vector<std::string> values;
  std::string description;                  // from the theme's user.js, as written
  std::optional<OptionSetting> themeValue;  // what the theme's user.js sets
};

// One option per tested preference, sorted by group, then name.
std::vector<ThemeOption> GatherThemeOptions(const StylesheetScan& scan,
                                            const std::map<std::string, PrefNote>& notes);

// The option of that name (a different letter case is forgiven when only one
// option matches), or "option NAME not found" naming the closest ones.
Result<const ThemeOption*> FindThemeOption(const std::vector<ThemeOption>& options,
                                           const std::string& name);

// The value typed for the option: on/off (also true/false, yes/no, 1/0), one
// of the choices, or any text; else an error naming the accepted values.
Result<OptionSetting> ReadOptionValue(const ThemeOption& option, const std::string& typed);

// The setting a user_pref value's source text stands for (true/false are
// on/off, a string literal its text, anything else the text as written).
OptionSetting SettingFromPrefValue(const std::string& source);

// "on", "off" or the text.
std::string SettingText(const OptionSetting& setting);

// "on/off", "choice" or "text".
std::string KindName(OptionKind kind);

}  // namespace velum
