// Reading all the user_pref lines of a preference file at once, and changing
// some of them while every other line stays byte for byte.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace velum {

// The value's source text of each preference's last active user_pref line.
std::map<std::string, std::string> UserPrefValues(std::string_view text);

// The text with the named preferences changed: a value replaces the value of
// the preference's first active line (its later lines are removed) or comes
// as a new line at the end; nothing removes the preference's active lines.
// Every other line is kept as it is.
std::string WithUserPrefs(std::string_view text,
                          const std::map<std::string, std::optional<std::string>>& values);

// The user_pref("NAME", VALUE); line for a value's source text.
std::string UserPrefCall(const std::string& name, const std::string& value);

}  // namespace velum
