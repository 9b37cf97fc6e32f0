#include "state/yaml_writer.h"

#include <re2/re2.h>

#include <set>
#include <string_view>

#include "base/text.h"

namespace velum {

namespace {

constexpr int kLineWidth = 80;
constexpr int kIndentStep = 2;
// Longer keys are written in the explicit "? key" form.
constexpr size_t kMaxSimpleKeyBytes = 128;

// One character of a text: its code point and bytes; an invalid UTF-8 byte
// stands alone with valid false.
struct Char {
  char32_t cp = 0;
  std::string_view bytes;
  bool valid = true;
};

std::vector<Char> charsOf(std::string_view s) {
  std::vector<Char> out;
  for (size_t i = 0; i < s.size();) {
    auto [cp, len] = DecodeRune(s, i);
    if (len == 0) {
      out.push_back({static_cast<unsigned char>(s[i]), s.substr(i, 1), false});
      i += 1;
    } else {
      out.push_back({cp, s.substr(i, len), true});
      i += len;
    }
  }
  return out;
}

bool isSpace(const Char& c) {
  return c.valid && c.cp == ' ';
}
bool isBlank(const Char& c) {
  return c.valid && (c.cp == ' ' || c.cp == '\t');
}
bool isBreak(const Char& c) {
  return c.valid &&
         (c.cp == '\n' || c.cp == '\r' || c.cp == 0x85 || c.cp == 0x2028 || c.cp == 0x2029);
}
bool isPrintable(const Char& c) {
  if (!c.valid) return false;
  char32_t cp = c.cp;
  return (cp >= 0x20 && cp <= 0x7E) || (cp >= 0xA0 && cp <= 0xD7FF) ||
         (cp >= 0xE000 && cp <= 0xFFFD && cp != 0xFEFF) || (cp >= 0x10000 && cp <= 0x10FFFF);
}

enum class Style { Plain, SingleQuoted, DoubleQuoted };

// Which styles can carry the text unchanged in block context.
struct Analysis {
  bool multiline = false;
  bool plainAllowed = true;
  bool singleQuotedAllowed = true;
};

Analysis analyze(const std::vector<Char>& chars) {
  Analysis result;
  if (chars.empty()) return result;
  bool indicators = false, lineBreaks = false, special = false, tabs = false;
  bool leadingSpace = false, leadingBreak = false, trailingSpace = false, trailingBreak = false;
  bool breakSpace = false, spaceBreak = false;
  bool previousSpace = false, previousBreak = false;
  bool precededByWhitespace = true;

  if (chars.size() >= 3) {
    std::string start;
    for (size_t i = 0; i < 3; ++i) start += chars[i].bytes;
    if (start == "---" || start == "...") indicators = true;
  }
  for (size_t i = 0; i < chars.size(); ++i) {
    const Char& c = chars[i];
    bool followedByWhitespace =
        i + 1 >= chars.size() || isBlank(chars[i + 1]) || isBreak(chars[i + 1]);
    char32_t cp = c.valid ? c.cp : 0xFFFD;
    if (i == 0) {
      switch (cp) {
        case '#':
        case ',':
        case '[':
        case ']':
        case '{':
        case '}':
        case '&':
        case '*':
        case '!':
        case '|':
        case '>':
        case '\'':
        case '"':
        case '%':
        case '@':
        case '`': indicators = true; break;
        case '?':
        case ':':
        case '-':
          if (followedByWhitespace) indicators = true;
          break;
        default: break;
      }
    } else if ((cp == ':' && followedByWhitespace) || (cp == '#' && precededByWhitespace)) {
      indicators = true;
    }

    if (c.valid && c.cp == '\t') {
      tabs = true;
    } else if (!isPrintable(c) && !isBreak(c)) {
      special = true;
    }
    if (isSpace(c)) {
      if (i == 0) leadingSpace = true;
      if (i + 1 == chars.size()) trailingSpace = true;
      if (previousBreak) breakSpace = true;
      previousSpace = true;
      previousBreak = false;
    } else if (isBreak(c)) {
      lineBreaks = true;
      if (i == 0) leadingBreak = true;
      if (i + 1 == chars.size()) trailingBreak = true;
      if (previousSpace) spaceBreak = true;
      previousSpace = false;
      previousBreak = true;
    } else {
      previousSpace = false;
      previousBreak = false;
    }
    precededByWhitespace = isBlank(c) || isBreak(c);
  }

  result.multiline = lineBreaks;
  if (leadingSpace || leadingBreak || trailingSpace || trailingBreak || lineBreaks || indicators) {
    result.plainAllowed = false;
  }
  if (breakSpace || spaceBreak || tabs || special) {
    result.plainAllowed = false;
    result.singleQuotedAllowed = false;
  }
  return result;
}

Style styleFor(const std::string& text, const std::vector<Char>& chars) {
  Analysis a = analyze(chars);
  // Line breaks are written as escapes, which keeps every entry on its line.
  if (a.multiline || YamlPlainIsNotText(text)) return Style::DoubleQuoted;
  if (a.plainAllowed) return Style::Plain;
  if (a.singleQuotedAllowed) return Style::SingleQuoted;
  return Style::DoubleQuoted;
}

// Text that is plain in any context: words of ASCII letters, digits and
// "_./+-", single spaces between them, beginning with a letter, a digit,
// "_" or "/" (no indicator, no "---" or "...").
bool plainWords(std::string_view text) {
  if (text.empty() || text.back() == ' ') return false;
  auto wordChar = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '.' || c == '/' || c == '+' || c == '-';
  };
  char first = text.front();
  if (!wordChar(first) || first == '.' || first == '+' || first == '-') return false;
  for (size_t i = 1; i < text.size(); ++i) {
    if (text[i] == ' ' ? text[i - 1] == ' ' : !wordChar(text[i])) return false;
  }
  return true;
}

// The output with its position, in the manner of a YAML emitter: `column`
// counts characters on the current line, `whitespace` tells whether the last
// thing written was white space, `indention` whether the line holds only
// indentation so far.
struct Emitter {
  std::string out;
  int column = 0;
  int indent = 0;
  bool whitespace = true;
  bool indention = true;

  void put(char c) {
    out += c;
    ++column;
  }
  void write(const Char& c) {
    out += c.bytes;
    ++column;
  }
  void writeIndent() {
    if (!indention || column > indent || (column == indent && !whitespace)) {
      out += '\n';
      column = 0;
    }
    while (column < indent) put(' ');
    whitespace = true;
    indention = true;
  }
  void writeIndicator(std::string_view indicator, bool needWhitespace, bool isWhitespace,
                      bool isIndention) {
    if (needWhitespace && !whitespace) put(' ');
    for (char c : indicator) put(c);
    whitespace = isWhitespace;
    indention = indention && isIndention;
  }

  void writePlain(const std::vector<Char>& chars, bool allowBreaks) {
    if (!chars.empty() && !whitespace) put(' ');
    bool spaces = false;
    for (size_t i = 0; i < chars.size(); ++i) {
      if (isSpace(chars[i])) {
        if (allowBreaks && !spaces && column > kLineWidth && i + 1 < chars.size() &&
            !isSpace(chars[i + 1])) {
          writeIndent();
        } else {
          write(chars[i]);
        }
        spaces = true;
      } else {
        write(chars[i]);
        indention = false;
        spaces = false;
      }
    }
    if (!chars.empty()) whitespace = false;
    indention = false;
  }

  void writeSingleQuoted(const std::vector<Char>& chars, bool allowBreaks) {
    writeIndicator("'", true, false, false);
    bool spaces = false;
    for (size_t i = 0; i < chars.size(); ++i) {
      if (isSpace(chars[i])) {
        if (allowBreaks && !spaces && column > kLineWidth && i > 0 && i + 1 < chars.size() &&
            !isSpace(chars[i + 1])) {
          writeIndent();
        } else {
          write(chars[i]);
        }
        spaces = true;
      } else {
        if (chars[i].valid && chars[i].cp == '\'') put('\'');
        write(chars[i]);
        indention = false;
        spaces = false;
      }
    }
    writeIndicator("'", false, false, false);
  }

  // U+0085 and U+00A0 go as \x85 and \xA0: some readers turn the short
  // forms \N and \_ into single raw bytes.
  void writeEscape(const Char& c) {
    static const char kHex[] = "0123456789ABCDEF";
    put('\\');
    if (!c.valid) {
      unsigned char byte = static_cast<unsigned char>(c.bytes[0]);
      put('x');
      put(kHex[byte >> 4]);
      put(kHex[byte & 0xF]);
      return;
    }
    switch (c.cp) {
      case 0x00: put('0'); return;
      case 0x07: put('a'); return;
      case 0x08: put('b'); return;
      case 0x09: put('t'); return;
      case 0x0A: put('n'); return;
      case 0x0B: put('v'); return;
      case 0x0C: put('f'); return;
      case 0x0D: put('r'); return;
      case 0x1B: put('e'); return;
      case '"': put('"'); return;
      case '\\': put('\\'); return;
      case 0x2028: put('L'); return;
      case 0x2029: put('P'); return;
      default: break;
    }
    int digits = 8;
    if (c.cp <= 0xFF) {
      put('x');
      digits = 2;
    } else if (c.cp <= 0xFFFF) {
      put('u');
      digits = 4;
    } else {
      put('U');
    }
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) put(kHex[(c.cp >> shift) & 0xF]);
  }

  void writeDoubleQuoted(const std::vector<Char>& chars, bool allowBreaks) {
    writeIndicator("\"", true, false, false);
    bool spaces = false;
    for (size_t i = 0; i < chars.size(); ++i) {
      const Char& c = chars[i];
      if (!isPrintable(c) || (c.valid && (c.cp == '"' || c.cp == '\\'))) {
        writeEscape(c);
        spaces = false;
      } else if (isSpace(c)) {
        if (allowBreaks && !spaces && column > kLineWidth && i > 0 && i + 1 < chars.size()) {
          writeIndent();
          // Leading spaces of a continuation line are dropped when read; an
          // escaped one is kept.
          if (isSpace(chars[i + 1])) put('\\');
        } else {
          write(c);
        }
        spaces = true;
      } else {
        write(c);
        spaces = false;
      }
    }
    writeIndicator("\"", false, false, false);
  }

  // Writes a key or a value one indentation step deeper than the mapping,
  // which is where its continuation lines go.
  void writeScalar(const std::string& text, bool simpleKey) {
    int saved = indent;
    indent += kIndentStep;
    bool allowBreaks = !simpleKey;
    // Words of letters, digits and "_./+-" are plain text unless they read
    // as something else: they need no closer look.
    if (plainWords(text) && !YamlPlainIsNotText(text)) {
      std::vector<Char> chars;
      chars.reserve(text.size());
      for (size_t i = 0; i < text.size(); ++i) {
        chars.push_back({static_cast<unsigned char>(text[i]), std::string_view(text).substr(i, 1)});
      }
      writePlain(chars, allowBreaks);
      indent = saved;
      return;
    }
    std::vector<Char> chars = charsOf(text);
    switch (styleFor(text, chars)) {
      case Style::Plain: writePlain(chars, allowBreaks); break;
      case Style::SingleQuoted: writeSingleQuoted(chars, allowBreaks); break;
      case Style::DoubleQuoted: writeDoubleQuoted(chars, allowBreaks); break;
    }
    indent = saved;
  }
};

bool matches(const RE2& re, const std::string& text) {
  return RE2::FullMatch(text, re);
}

}  // namespace

bool YamlPlainIsNotText(const std::string& text) {
  static const std::set<std::string> kWords = {
      // null
      "", "~", "null", "Null", "NULL",
      // truth values, old and new
      "y", "Y", "yes", "Yes", "YES", "n", "N", "no", "No", "NO", "true", "True", "TRUE", "false",
      "False", "FALSE", "on", "On", "ON", "off", "Off", "OFF",
      // special numbers
      ".nan", ".NaN", ".NAN", ".inf", ".Inf", ".INF", "+.inf", "+.Inf", "+.INF", "-.inf", "-.Inf",
      "-.INF",
      // merge key
      "<<"};
  if (kWords.count(text)) return true;

  static const RE2 integer(R"([-+]?(0[xX][0-9a-fA-F]+|0[bB][01]+|0[oO][0-7]+|[0-9]+))");
  static const RE2 real(R"([-+]?(\.[0-9]+|[0-9]+(\.[0-9]*)?)([eE][-+]?[0-9]+)?)");
  static const RE2 sexagesimal(R"([-+]?[0-9][0-9_]*(?::[0-5]?[0-9])+(?:\.[0-9_]*)?)");
  static const RE2 date(
      R"([0-9]{4}-[0-9]{1,2}-[0-9]{1,2}(?:(?:[Tt]|[ \t]+)[0-9]{1,2}:[0-9]{1,2}:[0-9]{1,2})"
      R"((?:\.[0-9]*)?(?:[ \t]*(?:Z|[-+][0-9]{1,2}(?::[0-9]{2})?))?)?)");
  bool numberLike = !text.empty() && (text[0] == '+' || text[0] == '-' || text[0] == '.' ||
                                      (text[0] >= '0' && text[0] <= '9'));
  if (!numberLike) return false;
  std::string digits = ReplaceAll(text, "_", "");
  // A text with a character that none of the patterns allows is told at
  // once (fingerprints and stamps are the most of what velum writes): only
  // a sexagesimal has ':', only a date has '-' after four digits and a time
  // after a space, and only a number written in hex has the letters a-f
  // other than b and e.
  bool sexagesimalOrDate =
      text.find(':') != std::string::npos || (text.size() >= 8 && text[4] == '-');
  if (!sexagesimalOrDate) {
    std::string_view rest = digits;
    if (!rest.empty() && (rest[0] == '+' || rest[0] == '-')) rest.remove_prefix(1);
    bool hex = rest.size() >= 2 && rest[0] == '0' && (rest[1] == 'x' || rest[1] == 'X');
    for (char c : digits) {
      bool allowed = (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'e' ||
                     c == 'E' || c == 'b' || c == 'B' || c == 'o' || c == 'O' || c == 'x' ||
                     c == 'X' || (hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')));
      if (!allowed) return false;
    }
  }
  return matches(integer, digits) || matches(real, digits) || matches(sexagesimal, text) ||
         matches(date, text);
}

namespace {

void writeKey(Emitter& e, const std::string& key) {
  e.writeIndent();
  if (key.size() <= kMaxSimpleKeyBytes) {
    e.writeScalar(key, true);
    e.writeIndicator(":", false, false, false);
    return;
  }
  e.writeIndicator("?", true, false, true);
  e.writeScalar(key, false);
  e.writeIndent();
  e.writeIndicator(":", true, false, true);
}

}  // namespace

std::string WriteYamlEntries(const std::vector<YamlEntry>& entries) {
  if (entries.empty()) return "{}\n";
  Emitter e;
  for (const YamlEntry& entry : entries) {
    writeKey(e, entry.key);
    if (!entry.nested) {
      e.writeScalar(entry.text, false);
      continue;
    }
    e.indent += kIndentStep;
    for (const auto& [key, value] : entry.mapping) {
      writeKey(e, key);
      e.writeScalar(value, false);
    }
    e.indent -= kIndentStep;
  }
  e.writeIndent();
  return std::move(e.out);
}

std::string WriteYamlMapping(const std::vector<std::pair<std::string, std::string>>& entries) {
  std::vector<YamlEntry> plain;
  for (const auto& [key, value] : entries) plain.push_back({.key = key, .text = value});
  return WriteYamlEntries(plain);
}

}  // namespace velum
