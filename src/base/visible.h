// Text that came from outside (a theme, a catalog entry, a repository, a
// program's output) made safe to write to a terminal: every control
// character is shown as a visible escape instead of reaching the terminal.
#pragma once

#include <string>
#include <string_view>

namespace velum {

// Keeps printable text and line feeds; a tab becomes spaces; ESC becomes
// "\e", CR "\r", BS "\b"; the other C0 controls, DEL and invalid UTF-8 bytes
// become "\xHH"; C1 controls, the invisible and direction characters
// (U+200B to U+200F, U+2028, U+2029, U+202A to U+202E, U+2066 to U+2069,
// U+FEFF, U+061C) become "<U+XXXX>".
std::string VisibleText(std::string_view text);

// True when the text holds nothing that VisibleText would change.
bool IsVisibleText(std::string_view text);

}  // namespace velum
