// The simple form of YAML that velum writes its records in, read without
// the general parser: one "key: value" a line, nested mappings indented by
// two spaces, every key and value plain text of letters, digits, "_./+-"
// and single spaces (a value may hold ":" followed by such a character, as
// "https://", or be such text with ":" in double quotes).
// Such a text reads here exactly as the general parser reads it; any other
// text is left to the general parser.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace velum {

struct SimpleMapping {
  std::map<std::string, std::string> texts;                          // key: value
  std::map<std::string, std::map<std::string, std::string>> nested;  // key: and indented lines
  std::set<std::string> nulls;  // a key with neither a value nor indented lines
};

// The top-level mapping of `text`; nothing when the text is not in the
// simple form (or holds a key twice).
std::optional<SimpleMapping> ReadSimpleMapping(std::string_view text);

}  // namespace velum
