// Writing a mapping of texts as a YAML block mapping, one entry per line:
// texts stay plain unless a YAML reader would take them for something else
// (numbers, truth values, null, dates, indicators), then they are quoted;
// non-ASCII characters are written as UTF-8; long values are folded onto
// continuation lines once a line passes 80 columns, and read back unchanged.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace velum {

// The entries in the order given; an empty list gives "{}\n".
std::string WriteYamlMapping(const std::vector<std::pair<std::string, std::string>>& entries);

// One entry of a block mapping: a text, or (when `nested`) a mapping of texts
// one level deeper, its entries one per line below the key.
struct YamlEntry {
  std::string key;
  std::string text;
  std::vector<std::pair<std::string, std::string>> mapping;
  bool nested = false;
};

// The entries in the order given; an empty list gives "{}\n".
std::string WriteYamlEntries(const std::vector<YamlEntry>& entries);

// True when a YAML reader would read the text, written plain, as something
// other than that text (a number, a truth value, null, a date, a merge key).
bool YamlPlainIsNotText(const std::string& text);

}  // namespace velum
