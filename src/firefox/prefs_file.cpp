#include "firefox/prefs_file.h"

#include <optional>

#include "base/text.h"

namespace velum {

namespace {

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

bool isIdentifier(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

struct Reader {
  std::string_view text;
  size_t pos = 0;

  bool done() const { return pos >= text.size(); }
  char peek() const { return done() ? '\0' : text[pos]; }

  // Blanks and comments.
  void skipSpace() {
    while (!done()) {
      if (isBlank(text[pos])) {
        ++pos;
      } else if (text.substr(pos, 2) == "//" || text[pos] == '#') {
        skipLine();
      } else if (text.substr(pos, 2) == "/*") {
        size_t close = text.find("*/", pos + 2);
        pos = close == std::string_view::npos ? text.size() : close + 2;
      } else {
        return;
      }
    }
  }
  void skipLine() {
    size_t nl = text.find('\n', pos);
    pos = nl == std::string_view::npos ? text.size() : nl + 1;
  }

  std::string identifier() {
    size_t start = pos;
    while (!done() && isIdentifier(text[pos])) ++pos;
    return std::string(text.substr(start, pos - start));
  }

  // A quoted string; its decoded content, or nothing when it is not closed
  // on its line.
  std::optional<std::string> quoted() {
    char quote = peek();
    if (quote != '"' && quote != '\'') return std::nullopt;
    ++pos;
    std::string out;
    while (!done()) {
      char c = text[pos++];
      if (c == quote) return out;
      if (c == '\n') return std::nullopt;
      if (c != '\\') {
        out += c;
        continue;
      }
      if (done()) return std::nullopt;
      char e = text[pos++];
      switch (e) {
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'x':
        case 'u': {
          size_t digits = e == 'x' ? 2 : 4;
          char32_t code = 0;
          for (size_t i = 0; i < digits; ++i) {
            int d = hexDigit(peek());
            if (d < 0) return std::nullopt;
            code = code * 16 + static_cast<char32_t>(d);
            ++pos;
          }
          AppendRune(out, code);
          break;
        }
        default: out += e;  // \" \' \\ and the like stand for themselves
      }
    }
    return std::nullopt;
  }

  // A value: a quoted string, or a bare word (true, false, a number).
  bool value() {
    if (peek() == '"' || peek() == '\'') return quoted().has_value();
    size_t start = pos;
    while (!done() &&
           (isIdentifier(text[pos]) || text[pos] == '-' || text[pos] == '+' || text[pos] == '.')) {
      ++pos;
    }
    return pos > start;
  }

  // One call from the current position.
  std::optional<PrefCall> call() {
    PrefCall out;
    out.begin = pos;
    out.function = identifier();
    if (out.function.empty()) return std::nullopt;
    skipSpace();
    if (peek() != '(') return std::nullopt;
    ++pos;
    skipSpace();
    auto name = quoted();
    if (!name) return std::nullopt;
    out.name = std::move(*name);
    skipSpace();
    if (peek() != ',') return std::nullopt;
    ++pos;
    skipSpace();
    out.valueBegin = pos;
    if (!value()) return std::nullopt;
    out.valueEnd = pos;
    out.value = std::string(text.substr(out.valueBegin, out.valueEnd - out.valueBegin));
    skipSpace();
    while (peek() == ',') {  // attributes: sticky, locked
      ++pos;
      skipSpace();
      if (identifier().empty()) return std::nullopt;
      skipSpace();
    }
    if (peek() != ')') return std::nullopt;
    ++pos;
    out.end = pos;
    size_t afterCall = pos;
    while (!done() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
    if (peek() == ';') {
      out.end = ++pos;
    } else {
      pos = afterCall;
    }
    return out;
  }
};

}  // namespace

std::vector<PrefCall> PrefCalls(std::string_view text) {
  std::vector<PrefCall> calls;
  Reader reader{text};
  while (true) {
    reader.skipSpace();
    if (reader.done()) break;
    size_t start = reader.pos;
    if (auto call = reader.call()) {
      calls.push_back(std::move(*call));
    } else {
      reader.pos = start;
      reader.skipLine();
    }
  }
  return calls;
}

std::string QuotePrefName(std::string_view name) {
  // A raw line break or other control character inside the string would make
  // the rest of prefs.js unreadable to Firefox: each is written as an escape.
  std::string out = "\"";
  for (char c : name) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
      const char* hex = "0123456789abcdef";
      unsigned char byte = static_cast<unsigned char>(c);
      out += "\\x";
      out += hex[byte >> 4];
      out += hex[byte & 15];
    } else {
      out += c;
    }
  }
  return out + "\"";
}

}  // namespace velum
