#include <yaml-cpp/yaml.h>

#include <algorithm>

#include "state/natural_order.h"
#include "state/registry.h"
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

std::optional<std::map<std::string, std::string>> ParseRegistry(const std::string& text) {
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
