#include "theme/yaml_tree.h"

#include <exception>

#include <yaml-cpp/yaml.h>

namespace velum {

namespace {

YamlNode convert(const YAML::Node& node) {
  YamlNode out;
  const YAML::Mark mark = node.Mark();
  out.line = mark.is_null() ? -1 : mark.line;
  switch (node.Type()) {
    case YAML::NodeType::Scalar:
      out.type = YamlNode::Type::Scalar;
      out.scalar = node.Scalar();
      out.tag = node.Tag();
      break;
    case YAML::NodeType::Sequence:
      out.type = YamlNode::Type::Sequence;
      out.items.reserve(node.size());
      for (const YAML::Node& item : node) out.items.push_back(convert(item));
      break;
    case YAML::NodeType::Map:
      out.type = YamlNode::Type::Mapping;
      out.items.reserve(node.size() * 2);
      for (const auto& entry : node) {
        out.items.push_back(convert(entry.first));
        out.items.push_back(convert(entry.second));
      }
      break;
    default: break;
  }
  return out;
}

}  // namespace

Result<YamlNode> ParseYamlGeneral(const std::string& text) {
  try {
    return convert(YAML::Load(text));
  } catch (const YAML::Exception& e) {
    if (e.mark.is_null()) return Error(e.msg);
    return Errorf("line %d: %s", e.mark.line + 1, e.msg);
  } catch (const std::exception& e) {
    return Error(e.what());
  }
}

}  // namespace velum
