// Reading YAML nodes into typed values. Scalars resolve by the YAML 1.2 core
// schema (a quoted scalar is always text); a node of the wrong kind gives an
// error naming its line, such as "line 3: cannot unmarshal !!seq into string".
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "theme/config.h"
#include "theme/yaml_tree.h"

namespace velum {

// The node's kind as a YAML tag: "!!null", "!!bool", "!!int", "!!float",
// "!!str", "!!seq" or "!!map".
std::string YamlKindTag(const YamlNode& node);

// "line N: cannot unmarshal KIND into TARGET" (with the scalar's text for
// scalars).
Error YamlKindError(const YamlNode& node, std::string_view target);

// Any scalar as written; null gives the empty text.
Result<std::string> YamlText(const YamlNode& node);
// An integer, or a real cut to its integer part; null gives 0.
Result<int64_t> YamlInteger(const YamlNode& node);
// A sequence of scalars; null gives an empty list.
Result<std::vector<std::string>> YamlTextList(const YamlNode& node);
// A mapping of scalars to scalars, added to `into`; null empties it.
Status YamlReadTextMap(const YamlNode& node, std::map<std::string, std::string>& into);
// A value of any kind, with its kind kept.
Result<ConfigValue> YamlConfigValue(const YamlNode& node);
// A mapping of preference names to values, added to `into` (an entry of the
// same name is replaced); null empties it.
Status YamlReadConfig(const YamlNode& node, Config& into);

}  // namespace velum
