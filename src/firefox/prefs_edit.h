// Changing preferences in the text of prefs.js, everything else kept byte
// for byte.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velum {

// A preference's value as prefs.js writes it (true, 3, "text"), or nothing
// for a preference that is not there.
using PrefValues = std::map<std::string, std::optional<std::string>>;

// The text with each preference of `changes` set to its value, or its
// user_pref lines removed where the value is nothing. A preference already
// there gets the new value in its last line (earlier lines of it, which
// count for nothing, stay); one not there yet is added at the end, in
// Firefox's form, without a final line feed when the text had none. Every
// other byte stays as it is, so that putting the old values back gives the
// text back byte for byte.
std::string EditPrefs(std::string_view text, const PrefValues& changes);

// The value of every preference the text sets: the last user_pref line of
// each.
std::map<std::string, std::string> UserPrefValues(std::string_view text);

// The user_pref("NAME", VALUE); call for a value as prefs.js writes it.
std::string UserPrefCall(std::string_view name, std::string_view value);

// The values of the named preferences in the text: the last user_pref line
// of each, nothing for those without one.
PrefValues PrefValuesOf(std::string_view text, const std::vector<std::string>& names);

}  // namespace velum
