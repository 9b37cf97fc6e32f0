#include "theme/yaml_tree.h"

#include <exception>
#include <set>
#include <string_view>

#include <yaml-cpp/yaml.h>

namespace velum {

namespace {

// Aliases repeat the node they name: a few bytes can stand for an enormous
// tree. Past these bounds the document is refused.
constexpr size_t kMaxNodes = 100000;
constexpr size_t kMaxScalarBytes = 8 << 20;
// An alias may even name a node that contains it; no manifest nests this deep.
constexpr int kMaxDepth = 128;

// Whether the quoted scalar whose opening quote is at `start` is closed
// before the end of the text (yaml-cpp takes the end of the text for the
// closing quote).
bool quoteIsClosed(std::string_view text, size_t start) {
  char quote = text[start];
  for (size_t i = start + 1; i < text.size(); ++i) {
    if (quote == '"' && text[i] == '\\') {
      ++i;
    } else if (text[i] == quote) {
      if (quote == '\'' && i + 1 < text.size() && text[i + 1] == '\'') {
        ++i;
        continue;
      }
      return true;
    }
  }
  return false;
}

struct Converter {
  std::string_view text;
  size_t nodes = 0;
  size_t scalarBytes = 0;
  std::optional<Error> error;

  void fail(const YAML::Mark& mark, const std::string& reason) {
    if (error) return;
    error = mark.is_null() ? Error(reason) : Errorf("line %d: %s", mark.line + 1, reason);
  }

  YamlNode convert(const YAML::Node& node, int depth = 0) {
    YamlNode out;
    if (error) return out;
    if (depth > kMaxDepth) {
      fail(node.Mark(), Sprintf("the document nests deeper than %d levels", kMaxDepth));
      return out;
    }
    if (++nodes > kMaxNodes) {
      fail(YAML::Mark::null_mark(),
           Sprintf("the document expands to more than %d nodes", kMaxNodes));
      return out;
    }
    const YAML::Mark mark = node.Mark();
    out.line = mark.is_null() ? -1 : mark.line;
    switch (node.Type()) {
      case YAML::NodeType::Scalar:
        out.type = YamlNode::Type::Scalar;
        out.scalar = node.Scalar();
        out.tag = node.Tag();
        scalarBytes += out.scalar.size();
        if (scalarBytes > kMaxScalarBytes) {
          fail(mark,
               Sprintf("the document expands to more than %d bytes of text", kMaxScalarBytes));
        }
        if (!mark.is_null() && mark.pos >= 0 && static_cast<size_t>(mark.pos) < text.size()) {
          size_t pos = static_cast<size_t>(mark.pos);
          if ((text[pos] == '"' || text[pos] == '\'') && !quoteIsClosed(text, pos)) {
            fail(mark, "unterminated quoted scalar");
          }
        }
        break;
      case YAML::NodeType::Sequence:
        out.type = YamlNode::Type::Sequence;
        for (const YAML::Node& item : node) {
          out.items.push_back(convert(item, depth + 1));
          if (error) break;
        }
        break;
      case YAML::NodeType::Map: {
        out.type = YamlNode::Type::Mapping;
        std::set<std::string> keys;
        for (const auto& entry : node) {
          YamlNode key = convert(entry.first, depth + 1);
          if (key.IsScalar() && !keys.insert(key.scalar).second) {
            fail(entry.first.Mark(), Sprintf("duplicate mapping key %q", key.scalar));
          }
          out.items.push_back(std::move(key));
          out.items.push_back(convert(entry.second, depth + 1));
          if (error) break;
        }
        break;
      }
      default: break;
    }
    return out;
  }
};

}  // namespace

Result<YamlNode> ParseYamlGeneral(const std::string& text) {
  try {
    Converter converter{text};
    YamlNode root = converter.convert(YAML::Load(text));
    if (converter.error) return *converter.error;
    return root;
  } catch (const YAML::Exception& e) {
    if (e.mark.is_null()) return Error(e.msg);
    return Errorf("line %d: %s", e.mark.line + 1, e.msg);
  } catch (const std::exception& e) {
    return Error(e.what());
  }
}

}  // namespace velum
