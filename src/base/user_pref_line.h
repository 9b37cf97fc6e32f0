// One line of a preference file (user.js, prefs.js) read as a
// user_pref("NAME", VALUE); call, without a regular expression.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velum {

struct UserPrefLine {
  bool commentedOut = false;  // the call stands after "//" at the start of the line
  std::string name;           // decoded from its string literal
  std::string value;          // the value's source text, as written (`true`, `"top"`, `3`)
  size_t end = 0;             // where the call ends in the line (after ";" when present)
};

// The call that begins the line (after blanks; after "//" and blanks for a
// commented-out one); nothing when the line holds no such call. A value is a
// string literal (either quote) or a run of characters without blanks, "," and
// ")".
std::optional<UserPrefLine> ParseUserPrefLine(std::string_view line);

// The text of a JavaScript string literal (quotes included) with its escapes
// decoded (\n, \t, \xHH, \uHHHH, and \ before any other character); nothing
// when the text is no string literal.
std::optional<std::string> DecodeStringLiteral(std::string_view literal);

}  // namespace velum
