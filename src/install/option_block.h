// velum's block of theme options at the end of a profile's user.js: after
// the theme's lines, so that its values win. The theme's own active lines
// for the same preferences are kept behind a mark, so that each preference
// has one effective line.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "base/error.h"
#include "state/chosen_options.h"

namespace velum {

// The user.js text without velum's block and with the theme's marked lines
// as they were. A block that lost its end line (a hand edit) takes with it
// only the lines velum wrote for the options `written` (those recorded);
// every other line after it stays.
std::string WithoutChosenOptions(std::string_view userJS,
                                 const std::map<std::string, OptionSetting>& written = {});

// The user.js text with exactly these options in velum's block (none: no
// block); `written` as above.
std::string WithChosenOptions(std::string_view userJS,
                              const std::map<std::string, OptionSetting>& chosen,
                              const std::map<std::string, OptionSetting>& written = {});

// The value's source text in a user_pref line: true, false or a string.
std::string PrefValueSource(const OptionSetting& setting);

// Rewrites the user.js file (a missing one counts as empty) with exactly
// these options, atomically. Nothing is written when the text stays the
// same.
Status WriteChosenOptions(const std::string& userJSPath,
                          const std::map<std::string, OptionSetting>& chosen,
                          const std::map<std::string, OptionSetting>& written = {});

// Adds the options recorded for the profile to a user.js being installed,
// when they were set for the same theme reference.
Status AddRecordedOptions(const std::string& userJSPath, const std::string& profileFullName,
                          const std::string& themeReference);

}  // namespace velum
