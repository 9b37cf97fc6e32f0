// Colour markup: bracketed tag names such as [bold] or [yellow] turned into
// ANSI SGR escape sequences.
#pragma once

#include <string>
#include <string_view>

namespace velum {

// Replaces every known tag by its escape sequence and, when at least one tag
// was known, appends the reset sequence at the very end. Unknown tags ([x],
// [BOLD]) stay as they are.
std::string expandMarkup(std::string_view text);

// The SGR parameter text of a tag, or nullptr for an unknown one.
const char* markupTagParameters(std::string_view name);

inline constexpr std::string_view kResetSequence = "\x1b[0m";

}  // namespace velum
