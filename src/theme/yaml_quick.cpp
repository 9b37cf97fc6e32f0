#include "theme/yaml_quick.h"

#include <set>
#include <string_view>

#include "base/text.h"

namespace velum {

namespace {

struct Line {
  int number;                // 0-based
  int indent;                // leading spaces
  std::string_view content;  // the rest; never empty, never a comment
};

struct Reader {
  std::vector<Line> lines;
  size_t pos = 0;

  bool atEnd() const { return pos >= lines.size(); }
  const Line& current() const { return lines[pos]; }
};

constexpr std::string_view kIndicators = "-?:,[]{}#&*!|>'\"%@`";

std::string_view trimLeft(std::string_view s) {
  size_t i = s.find_first_not_of(' ');
  return i == std::string_view::npos ? std::string_view() : s.substr(i);
}

std::string_view trimRight(std::string_view s) {
  size_t i = s.find_last_not_of(' ');
  return i == std::string_view::npos ? std::string_view() : s.substr(0, i + 1);
}

// Only characters whose meaning both readers agree on: printable ASCII,
// spaces, line feeds and valid UTF-8 beyond ASCII, except the characters that
// YAML may take for line breaks or byte-order marks.
bool plainCharacters(const std::string& text) {
  size_t i = 0;
  while (i < text.size()) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      if ((c < 0x20 && c != '\n') || c == 0x7f) return false;
      ++i;
      continue;
    }
    auto [rune, length] = DecodeRune(text, i);
    if (length == 0) return false;
    if ((rune >= 0x80 && rune <= 0x9f) || rune == 0x2028 || rune == 0x2029 || rune == 0xfeff ||
        rune == 0xfffe || rune == 0xffff) {
      return false;
    }
    i += length;
  }
  return true;
}

bool splitLines(const std::string& text, Reader& r) {
  std::string_view rest = text;
  int number = 0;
  while (!rest.empty()) {
    size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    size_t indent = line.find_first_not_of(' ');
    if (indent != std::string_view::npos && line[indent] != '#') {
      std::string_view content = line.substr(indent);
      if (indent == 0 &&
          (content.substr(0, 3) == "---" || content.substr(0, 3) == "..." || content[0] == '%')) {
        return false;
      }
      r.lines.push_back({number, static_cast<int>(indent), content});
    }
    ++number;
  }
  return true;
}

bool isSequenceEntry(std::string_view content) {
  return content[0] == '-' && (content.size() == 1 || content[1] == ' ');
}

// The ':' that ends a mapping key: the first one followed by a space or the
// end of the line.
size_t keySeparator(std::string_view content) {
  for (size_t i = 0; i < content.size(); ++i) {
    if (content[i] == ':' && (i + 1 == content.size() || content[i + 1] == ' ')) return i;
  }
  return std::string_view::npos;
}

YamlNode scalarNode(std::string_view text, std::string tag, int line) {
  YamlNode node;
  node.line = line;
  if (tag == "?" && (text == "~" || text == "null" || text == "Null" || text == "NULL")) {
    return node;  // null, as the general reader makes it
  }
  node.type = YamlNode::Type::Scalar;
  node.scalar = std::string(text);
  node.tag = std::move(tag);
  return node;
}

YamlNode collectionNode(YamlNode::Type type, int line) {
  return YamlNode{type, {}, "?", line, {}};
}

// Nothing but spaces, or spaces and a comment.
bool onlyComment(std::string_view after) {
  if (after.empty()) return true;
  if (after[0] != ' ') return false;
  after = trimLeft(after);
  return after.empty() || after[0] == '#';
}

// 'text' or "text" on one line without escapes; `rest` is what follows.
bool quotedScalar(std::string_view s, int line, YamlNode& out, std::string_view& rest) {
  char quote = s[0];
  size_t close = s.find(quote, 1);
  if (close == std::string_view::npos) return false;
  std::string_view inner = s.substr(1, close - 1);
  if (quote == '\'' && close + 1 < s.size() && s[close + 1] == '\'') return false;
  if (quote == '"' && inner.find('\\') != std::string_view::npos) return false;
  out = scalarNode(inner, "!", line);
  rest = s.substr(close + 1);
  return true;
}

// [a, 'b', "c"] with plain items free of flow and comment characters.
bool flowSequence(std::string_view s, int line, YamlNode& out) {
  out = collectionNode(YamlNode::Type::Sequence, line);
  std::string_view rest = trimLeft(s.substr(1));
  if (!rest.empty() && rest[0] == ']') return onlyComment(rest.substr(1));
  while (true) {
    rest = trimLeft(rest);
    if (rest.empty()) return false;
    YamlNode item;
    if (rest[0] == '\'' || rest[0] == '"') {
      if (!quotedScalar(rest, line, item, rest)) return false;
    } else {
      size_t end = rest.find_first_of(",]");
      if (end == std::string_view::npos) return false;
      std::string_view text = trimRight(rest.substr(0, end));
      if (text.empty() || kIndicators.find(text[0]) != std::string_view::npos ||
          text.find_first_of(":#[]{}'\"") != std::string_view::npos) {
        return false;
      }
      item = scalarNode(text, "?", line);
      rest = rest.substr(end);
    }
    out.items.push_back(std::move(item));
    rest = trimLeft(rest);
    if (rest.empty()) return false;
    if (rest[0] == ']') return onlyComment(rest.substr(1));
    if (rest[0] != ',') return false;
    rest = rest.substr(1);
  }
}

// A value written on the line of its key or sequence dash.
bool inlineValue(std::string_view s, int line, YamlNode& out) {
  char first = s[0];
  if (first == '\'' || first == '"') {
    std::string_view rest;
    return quotedScalar(s, line, out, rest) && onlyComment(rest);
  }
  if (first == '[') return flowSequence(s, line, out);
  if (first == '{') {  // only an empty mapping
    std::string_view inside = trimLeft(s.substr(1));
    if (inside.empty() || inside[0] != '}' || !onlyComment(inside.substr(1))) return false;
    out = collectionNode(YamlNode::Type::Mapping, line);
    return true;
  }
  if (first == '-') {
    if (s.size() < 2 || !((s[1] >= '0' && s[1] <= '9') || s[1] == '.')) return false;
  } else if (kIndicators.find(first) != std::string_view::npos) {
    return false;
  }
  size_t comment = s.find(" #");
  std::string_view text = trimRight(s.substr(0, comment));
  if (text.find(": ") != std::string_view::npos || text.back() == ':') return false;
  out = scalarNode(text, "?", line);
  return true;
}

bool parseBlock(Reader& r, YamlNode& out);

// What follows "key:" or "-" with nothing else on its line: a block more
// indented, an indentless sequence (after a key), or null.
bool nestedValue(Reader& r, int indent, bool afterKey, YamlNode& out) {
  if (!r.atEnd() && r.current().indent > indent) return parseBlock(r, out);
  if (afterKey && !r.atEnd() && r.current().indent == indent &&
      isSequenceEntry(r.current().content)) {
    return parseBlock(r, out);
  }
  out = YamlNode();
  return true;
}

bool parseSequence(Reader& r, YamlNode& out) {
  const int indent = r.current().indent;
  out = collectionNode(YamlNode::Type::Sequence, r.current().number);
  while (!r.atEnd()) {
    const Line& l = r.current();
    if (l.indent < indent) break;
    if (l.indent > indent) return false;
    if (!isSequenceEntry(l.content)) break;
    std::string_view rest = trimLeft(l.content.substr(1));
    ++r.pos;
    YamlNode item;
    if (rest.empty() || rest[0] == '#') {
      if (!nestedValue(r, indent, false, item)) return false;
    } else {
      if (isSequenceEntry(rest) || keySeparator(rest) != std::string_view::npos) return false;
      if (!inlineValue(rest, l.number, item)) return false;
      if (!r.atEnd() && r.current().indent > indent) return false;
    }
    out.items.push_back(std::move(item));
  }
  return true;
}

bool parseMapping(Reader& r, YamlNode& out) {
  const int indent = r.current().indent;
  out = collectionNode(YamlNode::Type::Mapping, r.current().number);
  std::set<std::string_view> keys;  // a repeated key is the general reader's error to report
  while (!r.atEnd()) {
    const Line& l = r.current();
    if (l.indent < indent) break;
    if (l.indent > indent || isSequenceEntry(l.content)) return false;
    size_t separator = keySeparator(l.content);
    if (separator == std::string_view::npos) return false;
    std::string_view key = trimRight(l.content.substr(0, separator));
    if (key.empty() || kIndicators.find(key[0]) != std::string_view::npos ||
        key.find(" #") != std::string_view::npos ||
        key.find_first_of("[]{},'\"`") != std::string_view::npos || !keys.insert(key).second) {
      return false;
    }
    std::string_view rest = trimLeft(l.content.substr(separator + 1));
    ++r.pos;
    YamlNode value;
    if (rest.empty() || rest[0] == '#') {
      if (!nestedValue(r, indent, true, value)) return false;
    } else {
      if (!inlineValue(rest, l.number, value)) return false;
      if (!r.atEnd() && r.current().indent > indent) return false;
    }
    out.items.push_back(scalarNode(key, "?", l.number));
    out.items.push_back(std::move(value));
  }
  return true;
}

bool parseBlock(Reader& r, YamlNode& out) {
  if (isSequenceEntry(r.current().content)) return parseSequence(r, out);
  return parseMapping(r, out);
}

}  // namespace

std::optional<YamlNode> ParseYamlQuick(const std::string& text) {
  if (!plainCharacters(text)) return std::nullopt;
  Reader r;
  if (!splitLines(text, r)) return std::nullopt;
  YamlNode root;
  if (r.atEnd()) return root;  // empty document: null
  if (r.current().indent != 0) return std::nullopt;
  if (!parseBlock(r, root) || !r.atEnd()) return std::nullopt;
  return root;
}

}  // namespace velum
