/*
 * Reads a preference line from left to right with one index that moves past blanks, the call's
 * name, its two arguments and the closing bracket; the first missing piece ends the parse with
 * nothing. stringEnd finds where a literal closes without decoding it, and DecodeStringLiteral
 * then decodes the preference's name. The value stays source text, so a caller that wants a
 * string's content has to decode it. Text behind the call is not examined.
 */
#include "base/user_pref_line.h"

#include "base/text.h"

namespace velum {

namespace {

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\f';
}

void skipBlanks(std::string_view s, size_t& i) {
  while (i < s.size() && isBlank(s[i])) ++i;
}

// The end (after the closing quote) of the string literal starting at s[i],
// or npos when it does not close on the line.
size_t stringEnd(std::string_view s, size_t i) {
  char quote = s[i];
  for (size_t j = i + 1; j < s.size(); ++j) {
    // Skipping the escaped character keeps 'it\'s' open at its inner quote, while in "a\\" the
    // second backslash is skipped and the quote closes.
    if (s[j] == '\\') {
      ++j;
    } else if (s[j] == quote) {
      return j + 1;
    }
  }
  return std::string_view::npos;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// On failure `out` may hold part of a number, so it counts just when the result is true.
bool readHex(std::string_view s, size_t at, size_t count, char32_t& out) {
  if (at + count > s.size()) return false;
  out = 0;
  for (size_t k = 0; k < count; ++k) {
    int d = hexDigit(s[at + k]);
    if (d < 0) return false;
    out = out * 16 + static_cast<char32_t>(d);
  }
  return true;
}

}  // namespace

std::optional<std::string> DecodeStringLiteral(std::string_view literal) {
  // The length test comes first, since a lone quote would pass as both opening and closing quote.
  if (literal.size() < 2 || (literal[0] != '"' && literal[0] != '\'') ||
      literal.back() != literal[0]) {
    return std::nullopt;
  }
  std::string_view body = literal.substr(1, literal.size() - 2);
  std::string out;
  out.reserve(body.size());
  for (size_t i = 0; i < body.size(); ++i) {
    char c = body[i];
    // The other kind of quote may stand inside unescaped.
    if (c == literal[0]) return std::nullopt;  // an unescaped quote inside
    if (c != '\\') {
      out += c;
      continue;
    }
    // A backslash at the end of the body means the closing quote was itself escaped, as in "a\".
    if (++i == body.size()) return std::nullopt;
    char e = body[i];
    char32_t code = 0;
    switch (e) {
      case 'n': out += '\n'; break;
      case 't': out += '\t'; break;
      case 'r': out += '\r'; break;
      case 'b': out += '\b'; break;
      case 'f': out += '\f'; break;
      case 'v': out += '\v'; break;
      case '0': out += '\0'; break;
      case 'x':
        if (!readHex(body, i + 1, 2, code)) return std::nullopt;
        // The two digits name a code point, not a byte: \xe9 is added as the two UTF-8 bytes of
        // U+00E9.
        AppendRune(out, code);
        // Leaves i on the last digit; the loop's own step moves past it.
        i += 2;
        break;
      case 'u':
        if (!readHex(body, i + 1, 4, code)) return std::nullopt;
        i += 4;
        // A surrogate pair written as two escapes.
        if (code >= 0xD800 && code < 0xDC00 && i + 2 < body.size() && body[i + 1] == '\\' &&
            body[i + 2] == 'u') {
          char32_t low = 0;
          if (readHex(body, i + 3, 4, low) && low >= 0xDC00 && low < 0xE000) {
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
            i += 6;
          }
        }
        AppendRune(out, code);
        break;
      default: out += e; break;
    }
  }
  return out;
}

std::optional<UserPrefLine> ParseUserPrefLine(std::string_view line) {
  UserPrefLine parsed;
  size_t i = 0;
  skipBlanks(line, i);
  // skipBlanks leaves i at most at the line's length, so substr cannot throw, and a line that is
  // too short compares unequal.
  if (line.substr(i, 2) == "//") {
    parsed.commentedOut = true;
    i += 2;
    skipBlanks(line, i);
  }
  constexpr std::string_view kCall = "user_pref";
  if (line.substr(i, kCall.size()) != kCall) return std::nullopt;
  i += kCall.size();
  skipBlanks(line, i);
  if (i >= line.size() || line[i] != '(') return std::nullopt;
  ++i;
  skipBlanks(line, i);
  if (i >= line.size() || (line[i] != '"' && line[i] != '\'')) return std::nullopt;
  size_t nameEnd = stringEnd(line, i);
  if (nameEnd == std::string_view::npos) return std::nullopt;
  auto name = DecodeStringLiteral(line.substr(i, nameEnd - i));
  if (!name) return std::nullopt;
  parsed.name = std::move(*name);
  i = nameEnd;
  skipBlanks(line, i);
  if (i >= line.size() || line[i] != ',') return std::nullopt;
  ++i;
  skipBlanks(line, i);
  if (i >= line.size()) return std::nullopt;
  size_t valueStart = i;
  // A string is taken whole, so "b, c)" keeps its comma and bracket; a bare value ends at either
  // of them.
  if (line[i] == '"' || line[i] == '\'') {
    i = stringEnd(line, i);
    if (i == std::string_view::npos) return std::nullopt;
  } else {
    while (i < line.size() && !isBlank(line[i]) && line[i] != ',' && line[i] != ')') ++i;
    // Refuses an empty value, as in user_pref("a", ).
    if (i == valueStart) return std::nullopt;
  }
  parsed.value = std::string(line.substr(valueStart, i - valueStart));
  skipBlanks(line, i);
  if (i >= line.size() || line[i] != ')') return std::nullopt;
  ++i;
  skipBlanks(line, i);
  // The semicolon is optional. Without one, `end` stands behind the blanks that follow the
  // bracket.
  if (i < line.size() && line[i] == ';') ++i;
  parsed.end = i;
  return parsed;
}

}  // namespace velum
