// A quick reader for the plain block style that most manifests use: block
// mappings and sequences, plain and simple quoted scalars on one line, simple
// flow sequences, comments. Anything else (block scalars, anchors, tags,
// escapes, multi-line scalars, tabs, documents markers, repeated keys, errors
// of any kind) makes it give up, and the general reader takes the text. Reading a catalog
// of many manifests is dominated by the general reader's scanner otherwise.
#pragma once

#include <optional>
#include <string>

#include "theme/yaml_tree.h"

namespace velum {

// A quick reader for the plain block style most manifests are written in:
// gives nothing for any text it does not fully understand, and otherwise the
// same tree as ParseYamlGeneral.
std::optional<YamlNode> ParseYamlQuick(const std::string& text);

}  // namespace velum
