#include "state/registry_codec.h"

#include <yaml-cpp/yaml.h>

#include <algorithm>

#include "state/natural_order.h"
#include "state/yaml_writer.h"

namespace velum {

std::string EncodeRegistry(const std::map<std::string, std::string>& registry) {
  std::vector<std::pair<std::string, std::string>> entries(registry.begin(), registry.end());
  // An insertion sort: it needs nothing of the order but that it is
  // deterministic, and registries are short.
  for (size_t i = 1; i < entries.size(); ++i) {
    for (size_t j = i; j > 0 && NaturalLess(entries[j].first, entries[j - 1].first); --j) {
      std::swap(entries[j], entries[j - 1]);
    }
  }
  return WriteYamlMapping(entries);
}

std::map<std::string, std::string> DecodeRegistry(const std::string& text) {
  std::map<std::string, std::string> registry;
  try {
    YAML::Node root = YAML::Load(text);
    if (!root.IsMap()) return registry;
    for (const auto& entry : root) {
      if (!entry.first.IsScalar()) continue;
      // Lists and mappings are not theme references; an empty value is
      // kept as the empty text.
      if (entry.second.IsScalar()) {
        registry[entry.first.Scalar()] = entry.second.Scalar();
      } else if (entry.second.IsNull()) {
        registry[entry.first.Scalar()] = "";
      }
    }
  } catch (const YAML::Exception&) {
    return {};
  }
  return registry;
}

namespace {

// Whether a quoted scalar runs to the end of the text. The YAML reader
// accepts such a text, taking everything up to the end as the value; for the
// registry it means a damaged file.
bool hasUnterminatedQuote(const std::string& text) {
  char quote = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (quote == '"') {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        quote = 0;
      }
      continue;
    }
    if (quote == '\'') {
      if (c == '\'' && i + 1 < text.size() && text[i + 1] == '\'') {
        ++i;
      } else if (c == '\'') {
        quote = 0;
      }
      continue;
    }
    if (c == '#' && (i == 0 || text[i - 1] == ' ' || text[i - 1] == '\t' || text[i - 1] == '\n')) {
      while (i < text.size() && text[i] != '\n') ++i;
      continue;
    }
    if (c != '"' && c != '\'') continue;
    // Only a quote that begins a scalar opens a quoted one.
    size_t j = i;
    while (j > 0 && (text[j - 1] == ' ' || text[j - 1] == '\t')) --j;
    char before = j == 0 ? '\n' : text[j - 1];
    bool starts = before == '\n' || before == '[' || before == '{' || before == ',' ||
                  ((before == ':' || before == '-' || before == '?') && j < i);
    if (starts) quote = c;
  }
  return quote != 0;
}

}  // namespace

std::optional<std::map<std::string, std::string>> ParseRegistry(const std::string& text) {
  if (hasUnterminatedQuote(text)) return std::nullopt;
  try {
    YAML::Node root = YAML::Load(text);
    if (!root.IsDefined() || root.IsNull()) return std::map<std::string, std::string>{};
    if (!root.IsMap()) return std::nullopt;
  } catch (const YAML::Exception&) {
    return std::nullopt;
  }
  return DecodeRegistry(text);
}

}  // namespace velum
