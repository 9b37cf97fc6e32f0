// A YAML document as a plain tree of nodes: what reading a manifest needs of
// it (kinds, scalar texts as written, tags and line numbers).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/error.h"

namespace velum {

struct YamlNode {
  enum class Type { Null, Scalar, Sequence, Mapping };
  Type type = Type::Null;
  std::string scalar;  // Scalar: the text
  std::string tag;     // Scalar: "?" plain, "!" quoted or block, or an explicit tag
  int line = -1;       // 0-based line where the node starts; -1 when unknown
  // Sequence: the items. Mapping: key, value, key, value, ... in file order
  // (a repeated key appears twice).
  std::vector<YamlNode> items;

  bool IsNull() const { return type == Type::Null; }
  bool IsScalar() const { return type == Type::Scalar; }
  bool IsSequence() const { return type == Type::Sequence; }
  bool IsMap() const { return type == Type::Mapping; }
};

// Reads the first document of a YAML text with yaml-cpp. A syntax error
// reads "line N: reason".
Result<YamlNode> ParseYamlGeneral(const std::string& text);

}  // namespace velum
