// The text of currently.yaml: writing a registry map as YAML and reading it
// back.
#pragma once

#include <map>
#include <optional>
#include <string>

namespace velum {

// The YAML text of a registry map, as written to currently.yaml.
std::string EncodeRegistry(const std::map<std::string, std::string>& registry);
// The entries of a registry text; what cannot be read is left out.
std::map<std::string, std::string> DecodeRegistry(const std::string& text);

// The entries of a registry text, or nothing when the text is not a registry
// at all (not YAML, or YAML that is neither empty nor a mapping).
std::optional<std::map<std::string, std::string>> ParseRegistry(const std::string& text);

}  // namespace velum
