#include "theme/pref_scan.h"

#include <algorithm>
#include <cstring>

namespace velum {

namespace {

bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

bool isNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_' || static_cast<unsigned char>(c) >= 0x80;
}

char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// ASCII case-insensitive comparison of s[i...] with a lower-case word.
bool startsWithWord(std::string_view s, size_t i, std::string_view word) {
  if (s.size() - i < word.size()) return false;
  for (size_t k = 0; k < word.size(); ++k) {
    if (lower(s[i + k]) != word[k]) return false;
  }
  return true;
}

struct Cursor {
  std::string_view s;
  size_t i = 0;

  bool done() const { return i >= s.size(); }

  // Past the comment that starts at i ("/*"); an unclosed one runs to the end.
  void skipComment() {
    size_t end = s.find("*/", i + 2);
    i = end == std::string_view::npos ? s.size() : end + 2;
  }

  // Past blanks and comments.
  void skipSpace() {
    while (!done()) {
      if (isSpace(s[i])) {
        ++i;
      } else if (s[i] == '/' && i + 1 < s.size() && s[i + 1] == '*') {
        skipComment();
      } else {
        return;
      }
    }
  }

  // The string starting at i (either quote), its escapes resolved; i goes past
  // it. A string ends at its quote, at an unescaped line break or at the end.
  std::string readString() {
    char quote = s[i++];
    std::string out;
    while (!done()) {
      char c = s[i];
      if (c == quote) {
        ++i;
        break;
      }
      if (c == '\n') break;
      if (c == '\\' && i + 1 < s.size()) {
        out += s[i + 1];
        i += 2;
        continue;
      }
      out += c;
      ++i;
    }
    return out;
  }

  void skipString() {
    char quote = s[i++];
    while (!done()) {
      // Straight to the next character that can end or escape the string.
      while (i < s.size() && s[i] != quote && s[i] != '\\' && s[i] != '\n') ++i;
      if (done()) return;
      char c = s[i];
      if (c == '\\') {
        i += 2;
        continue;
      }
      if (c == '\n') return;
      ++i;
      return;
    }
  }

  std::string_view readName() {
    size_t start = i;
    while (!done() && isNameChar(s[i])) ++i;
    return s.substr(start, i - start);
  }
};

void addUse(StylesheetScan& into, std::string name, const std::string* value) {
  if (name.empty()) return;
  PrefUse& use = into.prefs[std::move(name)];
  if (value == nullptr) {
    use.bare = true;
  } else if (std::find(use.values.begin(), use.values.end(), *value) == use.values.end()) {
    use.values.push_back(*value);
  }
}

// After "-moz-pref(" or "-moz-bool-pref(": a string, and for -moz-pref an
// optional second one after a comma.
void readCall(Cursor& c, StylesheetScan& into, bool withValue) {
  c.skipSpace();
  if (c.done() || (c.s[c.i] != '"' && c.s[c.i] != '\'')) return;
  std::string name = c.readString();
  c.skipSpace();
  if (withValue && !c.done() && c.s[c.i] == ',') {
    ++c.i;
    c.skipSpace();
    if (!c.done() && (c.s[c.i] == '"' || c.s[c.i] == '\'')) {
      std::string value = c.readString();
      addUse(into, std::move(name), &value);
      return;
    }
    return;
  }
  addUse(into, std::move(name), nullptr);
}

// The condition of an @media or @supports rule, up to its block or ";".
void readCondition(Cursor& c, StylesheetScan& into) {
  while (!c.done()) {
    char ch = c.s[c.i];
    if (ch == '{' || ch == ';' || ch == '}') return;
    if (ch == '/' && c.i + 1 < c.s.size() && c.s[c.i + 1] == '*') {
      c.skipComment();
      continue;
    }
    if (ch == '"' || ch == '\'') {
      c.skipString();
      continue;
    }
    if (ch == '-' && startsWithWord(c.s, c.i, "-moz-")) {
      std::string_view name = c.readName();
      bool pref = name.size() == 9 && startsWithWord(name, 0, "-moz-pref");
      bool boolPref = name.size() == 14 && startsWithWord(name, 0, "-moz-bool-pref");
      if (!pref && !boolPref) continue;
      if (!c.done() && c.s[c.i] == '(') {
        ++c.i;
        readCall(c, into, pref);
        continue;
      }
      // The media feature form: (-moz-bool-pref: "NAME").
      c.skipSpace();
      if (boolPref && !c.done() && c.s[c.i] == ':') {
        ++c.i;
        readCall(c, into, false);
      }
      continue;
    }
    if (isNameChar(ch)) {
      c.readName();
      continue;
    }
    ++c.i;
  }
}

// After "@import": url("x"), url(x) or "x".
void readImport(Cursor& c, StylesheetScan& into) {
  c.skipSpace();
  if (c.done()) return;
  if (c.s[c.i] == '"' || c.s[c.i] == '\'') {
    into.imports.push_back(c.readString());
    return;
  }
  if (!startsWithWord(c.s, c.i, "url(")) return;
  c.i += 4;
  c.skipSpace();
  if (c.done()) return;
  if (c.s[c.i] == '"' || c.s[c.i] == '\'') {
    into.imports.push_back(c.readString());
    return;
  }
  size_t start = c.i;
  while (!c.done() && c.s[c.i] != ')' && !isSpace(c.s[c.i])) ++c.i;
  into.imports.emplace_back(c.s.substr(start, c.i - start));
}

}  // namespace

void ScanStylesheet(std::string_view css, StylesheetScan& into) {
  Cursor c{css, 0};
  const char* base = css.data();
  while (!c.done()) {
    // Only comments, strings and at-rules matter outside conditions.
    size_t rest = css.size() - c.i;
    const char* p = base + c.i;
    const char* end = p + rest;
    while (p < end && *p != '/' && *p != '"' && *p != '\'' && *p != '@') ++p;
    c.i = static_cast<size_t>(p - base);
    if (c.done()) break;
    char ch = css[c.i];
    if (ch == '/') {
      if (c.i + 1 < css.size() && css[c.i + 1] == '*') {
        c.skipComment();
      } else {
        ++c.i;
      }
      continue;
    }
    if (ch == '"' || ch == '\'') {
      c.skipString();
      continue;
    }
    ++c.i;  // '@'
    std::string_view keyword = c.readName();
    if (keyword.size() == 5 && startsWithWord(keyword, 0, "media")) {
      readCondition(c, into);
    } else if (keyword.size() == 8 && startsWithWord(keyword, 0, "supports")) {
      readCondition(c, into);
    } else if (keyword.size() == 6 && startsWithWord(keyword, 0, "import")) {
      readImport(c, into);
      // An @import may carry a media condition of its own.
      readCondition(c, into);
    }
  }
}

}  // namespace velum
