#include "console/yaml_highlight.h"

#include <re2/re2.h>

#include <cctype>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/visible.h"

namespace velum {

namespace {

struct TokenStyle {
  uint8_t red, green, blue;
  bool bold = false;
  bool italic = false;
};

constexpr TokenStyle kComment = {0x3D, 0x7B, 0x7B, false, true};
constexpr TokenStyle kKey = {0x00, 0x80, 0x00, true, false};
constexpr TokenStyle kTag = {0x00, 0x80, 0x00, true, false};
constexpr TokenStyle kString = {0xBA, 0x21, 0x21};
constexpr TokenStyle kEscape = {0xAA, 0x5D, 0x1F, true, false};
constexpr TokenStyle kNumber = {0x66, 0x66, 0x66};
constexpr TokenStyle kConstant = {0x00, 0x80, 0x00, true, false};
constexpr TokenStyle kAnchor = {0x19, 0x17, 0x7C};
constexpr TokenStyle kDocument = {0x00, 0x00, 0xFF, true, false};
constexpr TokenStyle kDirective = {0x9C, 0x65, 0x00};

bool isBlank(char c) {
  return c == ' ' || c == '\t';
}

bool isFlowIndicator(char c) {
  return c == ',' || c == '[' || c == ']' || c == '{' || c == '}';
}

bool isNumber(std::string_view s) {
  static const RE2 number(R"([-+]?[0-9]+|0o[0-7]+|0x[0-9a-fA-F]+)"
                          R"(|[-+]?(\.[0-9]+|[0-9]+(\.[0-9]*)?)([eE][-+]?[0-9]+)?)"
                          R"(|[-+]?\.(inf|Inf|INF)|\.(nan|NaN|NAN))");
  return RE2::FullMatch(s, number);
}

bool isConstant(std::string_view s) {
  for (std::string_view word : {"true", "false", "yes", "no", "on", "off", "null"}) {
    std::string capital(word), upper(word);
    capital[0] = static_cast<char>(capital[0] - 'a' + 'A');
    for (char& c : upper) c = static_cast<char>(c - 'a' + 'A');
    if (s == word || s == capital || s == upper) return true;
  }
  return s == "~";
}

// The highlighter's state from one line to the next.
struct Lexer {
  std::string out;
  int flowDepth = 0;
  char openQuote = 0;                    // a quoted scalar continues on the next line
  std::optional<int> blockScalarParent;  // inside a block scalar indented deeper than this

  void plain(std::string_view text) { out += VisibleText(text); }

  void styled(std::string_view text, const TokenStyle& style) {
    if (text.empty()) return;
    if (style.bold) out += "\x1b[1m";
    if (style.italic) out += "\x1b[3m";
    out += "\x1b[38;2;" + std::to_string(style.red) + ";" + std::to_string(style.green) + ";" +
           std::to_string(style.blue) + "m";
    out += VisibleText(text);
    out += "\x1b[0m";
  }

  // A quoted scalar from `start` (its opening quote, or the start of a
  // continuation line), scanned from `i`, up to and including its closing
  // quote or to the end of the line. Returns where it stopped.
  size_t quoted(std::string_view line, size_t start, size_t i, char quote) {
    while (i < line.size()) {
      char c = line[i];
      if (quote == '"' && c == '\\' && i + 1 < line.size()) {
        styled(line.substr(start, i - start), kString);
        styled(line.substr(i, 2), kEscape);
        i += 2;
        start = i;
        continue;
      }
      if (c == quote) {
        if (quote == '\'' && i + 1 < line.size() && line[i + 1] == '\'') {
          i += 2;  // '' stands for one quote
          continue;
        }
        styled(line.substr(start, i + 1 - start), kString);
        openQuote = 0;
        return i + 1;
      }
      ++i;
    }
    styled(line.substr(start), kString);
    openQuote = quote;
    return i;
  }

  bool isIndicatorColon(std::string_view line, size_t i) const {
    if (i >= line.size() || line[i] != ':') return false;
    if (i + 1 == line.size() || isBlank(line[i + 1])) return true;
    return flowDepth > 0 && isFlowIndicator(line[i + 1]);
  }

  // A block scalar's content line; false when the line ends the scalar.
  bool blockScalarLine(std::string_view line) {
    size_t indent = 0;
    while (indent < line.size() && isBlank(line[indent])) ++indent;
    if (indent == line.size()) {
      plain(line);
      return true;
    }
    bool marker = line.substr(0, 3) == "---" || line.substr(0, 3) == "...";
    if (static_cast<int>(indent) > *blockScalarParent && !(indent == 0 && marker)) {
      plain(line.substr(0, indent));
      styled(line.substr(indent), kString);
      return true;
    }
    blockScalarParent.reset();
    return false;
  }

  void line(std::string_view line) {
    if (blockScalarParent && blockScalarLine(line)) return;
    size_t i = 0;
    if (openQuote) i = quoted(line, 0, 0, openQuote);
    size_t indent = 0;
    while (indent < line.size() && isBlank(line[indent])) ++indent;
    // Where the current node starts: a block scalar's content must be
    // indented deeper.
    int node = static_cast<int>(indent);
    bool blockHeader = false;

    if (i == 0 && flowDepth == 0) {
      std::string_view head = line.substr(0, 3);
      if ((head == "---" || head == "...") && (line.size() == 3 || isBlank(line[3]))) {
        styled(head, kDocument);
        i = 3;
        node = -1;
      } else if (!line.empty() && line[0] == '%') {
        size_t end = line.find(" #");
        if (end == std::string_view::npos) end = line.size();
        styled(line.substr(0, end), kDirective);
        i = end;
      }
    }

    while (i < line.size()) {
      char c = line[i];
      char next = i + 1 < line.size() ? line[i + 1] : ' ';
      if (isBlank(c)) {
        size_t j = i;
        while (j < line.size() && isBlank(line[j])) ++j;
        plain(line.substr(i, j - i));
        i = j;
      } else if (c == '#' && (i == 0 || isBlank(line[i - 1]))) {
        styled(line.substr(i), kComment);
        i = line.size();
      } else if ((c == '-' || c == '?') && flowDepth == 0 && isBlank(next)) {
        if (c == '-') node = static_cast<int>(i);
        plain(line.substr(i, 1));
        ++i;
      } else if (isIndicatorColon(line, i)) {
        plain(line.substr(i, 1));
        ++i;
      } else if (c == '[' || c == '{') {
        ++flowDepth;
        plain(line.substr(i, 1));
        ++i;
      } else if (c == ']' || c == '}') {
        if (flowDepth > 0) --flowDepth;
        plain(line.substr(i, 1));
        ++i;
      } else if (c == ',' && flowDepth > 0) {
        plain(line.substr(i, 1));
        ++i;
      } else if (c == '&' || c == '*' || c == '!') {
        size_t j = i + 1;
        while (j < line.size() && !isBlank(line[j]) &&
               !(flowDepth > 0 && isFlowIndicator(line[j]))) {
          ++j;
        }
        styled(line.substr(i, j - i), c == '!' ? kTag : kAnchor);
        i = j;
      } else if ((c == '|' || c == '>') && flowDepth == 0) {
        size_t j = i + 1;
        while (j < line.size() && (std::isdigit(static_cast<unsigned char>(line[j])) ||
                                   line[j] == '+' || line[j] == '-')) {
          ++j;
        }
        plain(line.substr(i, j - i));
        blockHeader = true;
        i = j;
      } else if (c == '"' || c == '\'') {
        size_t start = i;
        i = quoted(line, i, i + 1, c);
        size_t after = i;
        while (after < line.size() && isBlank(line[after])) ++after;
        if (!openQuote && isIndicatorColon(line, after)) node = static_cast<int>(start);
      } else {
        i = plainScalar(line, i, node);
      }
    }
    if (blockHeader) blockScalarParent = node;
  }

  // A plain scalar from `i`: a key when a ": " follows it, else a value.
  size_t plainScalar(std::string_view line, size_t i, int& node) {
    size_t j = i;
    while (j < line.size()) {
      if (isBlank(line[j]) && j + 1 < line.size() && line[j + 1] == '#') break;
      if (isIndicatorColon(line, j) && j > i) break;
      if (flowDepth > 0 && isFlowIndicator(line[j])) break;
      ++j;
    }
    if (j == i) j = i + 1;  // a lone character that starts nothing else
    size_t end = j;
    while (end > i && isBlank(line[end - 1])) --end;
    std::string_view text = line.substr(i, end - i);
    if (isIndicatorColon(line, j)) {
      styled(text, kKey);
      node = static_cast<int>(i);
    } else if (isNumber(text)) {
      styled(text, kNumber);
    } else if (isConstant(text)) {
      styled(text, kConstant);
    } else {
      plain(text);
    }
    plain(line.substr(end, j - end));
    return j;
  }
};

}  // namespace

std::string HighlightYAML(const std::string& yaml) {
  Lexer lexer;
  lexer.out.reserve(yaml.size() * 2);
  size_t start = 0;
  while (start <= yaml.size()) {
    size_t end = yaml.find('\n', start);
    if (end == std::string::npos) end = yaml.size();
    std::string_view line = std::string_view(yaml).substr(start, end - start);
    bool carriageReturn = !line.empty() && line.back() == '\r';
    if (carriageReturn) line.remove_suffix(1);
    lexer.line(line);
    if (carriageReturn) lexer.plain("\r");
    if (end == yaml.size()) break;
    lexer.plain("\n");
    start = end + 1;
  }
  return lexer.out;
}

}  // namespace velum
