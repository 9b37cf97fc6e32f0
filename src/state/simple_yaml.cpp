#include "state/simple_yaml.h"

namespace velum {

namespace {

constexpr size_t kLongestKey = 128;

bool asciiAlnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Text that reads as the same text as a YAML plain scalar on one line:
// letters, digits and "_./+-" (and, with `colons`, ":" followed by one of
// them) with single spaces between words, beginning with a letter, a digit,
// "_" or "/", and none of the words that read as null.
bool simplePlain(std::string_view text, bool colons = false) {
  if (text.empty() || text.back() == ' ') return false;
  char first = text.front();
  if (!asciiAlnum(first) && first != '_' && first != '/') {
    return false;
  }
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == ' ' && text[i - 1] == ' ') return false;
    // In a value, ":" is text where no space or end follows it ("https://").
    if (c == ':' && colons && i + 1 < text.size() && text[i + 1] != ' ') continue;
    if (!asciiAlnum(c) && c != '_' && c != '.' && c != '/' && c != '+' && c != '-' && c != ' ') {
      return false;
    }
  }
  // The words that read as null; the others (true, 12) read as their text.
  return text != "~" && text != "null" && text != "Null" && text != "NULL";
}

// A value: simple plain text, or simple text with ":" in double quotes.
std::optional<std::string> simpleValue(std::string_view text) {
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
    std::string_view inner = text.substr(1, text.size() - 2);
    for (char c : inner) {
      if (!asciiAlnum(c) && c != '_' && c != '.' && c != '/' && c != '+' && c != '-' && c != ':') {
        return std::nullopt;
      }
    }
    return std::string(inner);
  }
  if (!simplePlain(text, /*colons=*/true)) return std::nullopt;
  return std::string(text);
}

}  // namespace

std::optional<SimpleMapping> ReadSimpleMapping(std::string_view text) {
  SimpleMapping out;
  std::set<std::string> keys;
  std::map<std::string, std::string>* open = nullptr;  // the nested mapping being read
  if (text.empty() || text.back() != '\n') return std::nullopt;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    std::string_view line = text.substr(at, end - at);
    at = end + 1;
    bool inner = line.starts_with("  ");
    if (inner) {
      if (!open) return std::nullopt;
      line.remove_prefix(2);
    } else {
      open = nullptr;
    }
    size_t colon = line.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    std::string_view key = line.substr(0, colon);
    std::string_view rest = line.substr(colon + 1);
    // Longer keys are written in another form.
    if (key.size() > kLongestKey || !simplePlain(key)) return std::nullopt;
    if (rest.empty() && !inner) {
      if (!keys.insert(std::string(key)).second) return std::nullopt;
      open = &out.nested[std::string(key)];
      continue;
    }
    if (!rest.starts_with(" ")) return std::nullopt;
    auto value = simpleValue(rest.substr(1));
    if (!value) return std::nullopt;
    if (inner) {
      if (!open->emplace(std::string(key), std::move(*value)).second) return std::nullopt;
    } else {
      if (!keys.insert(std::string(key)).second) return std::nullopt;
      out.texts[std::string(key)] = std::move(*value);
    }
  }
  // A key followed by nothing indented is null, not an empty mapping.
  for (auto it = out.nested.begin(); it != out.nested.end();) {
    if (!it->second.empty()) {
      ++it;
      continue;
    }
    out.nulls.insert(it->first);
    it = out.nested.erase(it);
  }
  if (keys.empty()) return std::nullopt;
  return out;
}

}  // namespace velum
