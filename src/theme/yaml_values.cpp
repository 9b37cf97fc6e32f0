#include "theme/yaml_values.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace velum {

namespace {

const std::string kTagPrefix = "tag:yaml.org,2002:";

bool isDigit(char c, int base) {
  if (c >= '0' && c <= '9') return c - '0' < base;
  if (base == 16) return (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
  return false;
}

int digitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return c - 'A' + 10;
}

bool allDigits(std::string_view s, int base) {
  if (s.empty()) return false;
  for (char c : s) {
    if (!isDigit(c, base)) return false;
  }
  return true;
}

// Digits of one base as an integer; a value beyond int64 becomes a real.
ConfigValue unsignedNumber(std::string_view digits, int base, bool negative) {
  uint64_t value = 0;
  bool overflow = false;
  const uint64_t limit = negative ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1;
  for (char c : digits) {
    uint64_t d = static_cast<uint64_t>(digitValue(c));
    if (value > (limit - d) / static_cast<uint64_t>(base)) {
      overflow = true;
      break;
    }
    value = value * static_cast<uint64_t>(base) + d;
  }
  if (!overflow) {
    if (negative) {
      return ConfigValue::Integer(value == (uint64_t{1} << 63) ? std::numeric_limits<int64_t>::min()
                                                               : -static_cast<int64_t>(value));
    }
    return ConfigValue::Integer(static_cast<int64_t>(value));
  }
  double real = 0;
  for (char c : digits) real = real * base + digitValue(c);
  return ConfigValue::Real(negative ? -real : real);
}

// [-+]?[0-9]+ | 0o[0-7]+ | 0x[0-9a-fA-F]+
bool resolveInteger(std::string_view s, ConfigValue& out) {
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'o' || s[1] == 'x')) {
    int base = s[1] == 'o' ? 8 : 16;
    if (!allDigits(s.substr(2), base)) return false;
    out = unsignedNumber(s.substr(2), base, false);
    return true;
  }
  bool negative = false;
  std::string_view digits = s;
  if (!digits.empty() && (digits[0] == '-' || digits[0] == '+')) {
    negative = digits[0] == '-';
    digits.remove_prefix(1);
  }
  if (!allDigits(digits, 10)) return false;
  out = unsignedNumber(digits, 10, negative);
  if (out.kind == ConfigValue::Kind::Real) {  // rounded correctly
    out = ConfigValue::Real(std::strtod(std::string(s).c_str(), nullptr));
  }
  return true;
}

// [-+]?(\.[0-9]+|[0-9]+(\.[0-9]*)?)([eE][-+]?[0-9]+)? | [-+]?\.(inf|Inf|INF) | \.(nan|NaN|NAN)
bool resolveReal(std::string_view s, ConfigValue& out) {
  if (s == ".nan" || s == ".NaN" || s == ".NAN") {
    out = ConfigValue::Real(std::numeric_limits<double>::quiet_NaN());
    return true;
  }
  std::string_view rest = s;
  bool negative = false;
  if (!rest.empty() && (rest[0] == '-' || rest[0] == '+')) {
    negative = rest[0] == '-';
    rest.remove_prefix(1);
  }
  if (rest == ".inf" || rest == ".Inf" || rest == ".INF") {
    double inf = std::numeric_limits<double>::infinity();
    out = ConfigValue::Real(negative ? -inf : inf);
    return true;
  }
  size_t i = 0;
  size_t intDigits = 0;
  while (i < rest.size() && isDigit(rest[i], 10)) ++i, ++intDigits;
  size_t fracDigits = 0;
  bool dot = false;
  if (i < rest.size() && rest[i] == '.') {
    dot = true;
    ++i;
    while (i < rest.size() && isDigit(rest[i], 10)) ++i, ++fracDigits;
  }
  if (intDigits == 0 && (!dot || fracDigits == 0)) return false;
  if (i < rest.size() && (rest[i] == 'e' || rest[i] == 'E')) {
    ++i;
    if (i < rest.size() && (rest[i] == '-' || rest[i] == '+')) ++i;
    size_t expDigits = 0;
    while (i < rest.size() && isDigit(rest[i], 10)) ++i, ++expDigits;
    if (expDigits == 0) return false;
  }
  if (i != rest.size()) return false;
  std::string text(s);
  out = ConfigValue::Real(std::strtod(text.c_str(), nullptr));
  return true;
}

// A plain scalar by the core schema.
ConfigValue resolvePlain(const std::string& s) {
  ConfigValue v;
  if (s.empty() || s == "~" || s == "null" || s == "Null" || s == "NULL") {
    v = ConfigValue::Null();
  } else if (s == "true" || s == "True" || s == "TRUE") {
    v = ConfigValue::Boolean(true);
  } else if (s == "false" || s == "False" || s == "FALSE") {
    v = ConfigValue::Boolean(false);
  } else if (!resolveInteger(s, v) && !resolveReal(s, v)) {
    v = ConfigValue::Text(s);
  }
  v.text = s;
  return v;
}

std::string kindTag(ConfigValue::Kind kind) {
  switch (kind) {
    case ConfigValue::Kind::Text: return "!!str";
    case ConfigValue::Kind::Integer: return "!!int";
    case ConfigValue::Kind::Real: return "!!float";
    case ConfigValue::Kind::Boolean: return "!!bool";
    case ConfigValue::Kind::Null: return "!!null";
    case ConfigValue::Kind::List: return "!!seq";
    case ConfigValue::Kind::Mapping: return "!!map";
  }
  return "!!str";
}

std::string linePrefix(const YamlNode& node) {
  if (node.line < 0) return "";
  return Sprintf("line %d: ", node.line + 1);
}

// A scalar node resolved to a value: quoted and block scalars are text,
// plain ones follow the core schema, and the core tags (!!str, !!int, ...)
// are honoured when the text fits them.
Result<ConfigValue> resolveScalar(const YamlNode& node) {
  const std::string& tag = node.tag;
  const std::string& text = node.scalar;
  if (tag == "!" || tag == kTagPrefix + "str") return ConfigValue::Text(text);
  ConfigValue v = resolvePlain(text);
  if (tag.rfind(kTagPrefix, 0) != 0) return v;
  std::string wanted = "!!" + tag.substr(kTagPrefix.size());
  if (wanted == "!!float" && v.kind == ConfigValue::Kind::Integer) {
    ConfigValue real = ConfigValue::Real(static_cast<double>(v.integer));
    real.text = text;
    return real;
  }
  if (kindTag(v.kind) != wanted) {
    return Errorf("%scannot decode %s `%s` as a %s", linePrefix(node), kindTag(v.kind), text,
                  wanted);
  }
  return v;
}

Result<std::string> mappingKey(const YamlNode& key) {
  return YamlText(key);
}

// Calls `visit(key, value)` for each entry of a mapping node, the key read as
// text; stops at the first error.
template <typename Visit>
Status forEachEntry(const YamlNode& node, Visit visit) {
  for (size_t i = 0; i + 1 < node.items.size(); i += 2) {
    Result<std::string> key = mappingKey(node.items[i]);
    if (!key.ok()) return key.error();
    if (Status st = visit(std::move(*key), node.items[i + 1]); !st.ok()) return st;
  }
  return {};
}

}  // namespace

std::string YamlKindTag(const YamlNode& node) {
  switch (node.type) {
    case YamlNode::Type::Sequence: return "!!seq";
    case YamlNode::Type::Mapping: return "!!map";
    case YamlNode::Type::Scalar: return kindTag(resolvePlain(node.scalar).kind);
    case YamlNode::Type::Null: break;
  }
  return "!!null";
}

Error YamlKindError(const YamlNode& node, std::string_view target) {
  std::string kind;
  if (node.IsScalar()) {
    Result<ConfigValue> v = resolveScalar(node);
    kind = (v.ok() ? kindTag(v->kind) : "!!str") + " `" + node.scalar + "`";
  } else {
    kind = YamlKindTag(node);
  }
  return Errorf("%scannot unmarshal %s into %s", linePrefix(node), kind, target);
}

Result<std::string> YamlText(const YamlNode& node) {
  if (node.IsNull()) return std::string();
  if (node.IsScalar()) return node.scalar;
  return YamlKindError(node, "string");
}

Result<int64_t> YamlInteger(const YamlNode& node) {
  if (node.IsNull()) return int64_t{0};
  if (!node.IsScalar()) return YamlKindError(node, "int64");
  Result<ConfigValue> v = resolveScalar(node);
  if (!v.ok()) return v.error();
  if (v->kind == ConfigValue::Kind::Integer) return v->integer;
  // A real is cut to its integer part when that fits.
  constexpr double kLimit = 9223372036854775808.0;  // 2^63
  if (v->kind == ConfigValue::Kind::Real && std::isfinite(v->real)) {
    double whole = std::trunc(v->real);
    if (whole >= -kLimit && whole < kLimit) return static_cast<int64_t>(whole);
  }
  return YamlKindError(node, "int64");
}

Result<std::vector<std::string>> YamlTextList(const YamlNode& node) {
  std::vector<std::string> items;
  if (node.IsNull()) return items;
  if (!node.IsSequence()) return YamlKindError(node, "[]string");
  items.reserve(node.items.size());
  for (const YamlNode& item : node.items) {
    Result<std::string> text = YamlText(item);
    if (!text.ok()) return text.error();
    items.push_back(std::move(*text));
  }
  return items;
}

Status YamlReadTextMap(const YamlNode& node, std::map<std::string, std::string>& into) {
  if (node.IsNull()) {
    into.clear();
    return {};
  }
  if (!node.IsMap()) return YamlKindError(node, "map[string]string");
  return forEachEntry(node, [&](std::string key, const YamlNode& entry) -> Status {
    Result<std::string> value = YamlText(entry);
    if (!value.ok()) return value.error();
    into[key] = std::move(*value);
    return {};
  });
}

Result<ConfigValue> YamlConfigValue(const YamlNode& node) {
  switch (node.type) {
    case YamlNode::Type::Scalar: return resolveScalar(node);
    case YamlNode::Type::Sequence: {
      std::vector<ConfigValue> items;
      items.reserve(node.items.size());
      for (const YamlNode& item : node.items) {
        Result<ConfigValue> value = YamlConfigValue(item);
        if (!value.ok()) return value.error();
        items.push_back(std::move(*value));
      }
      return ConfigValue::List(std::move(items));
    }
    case YamlNode::Type::Mapping: {
      std::vector<ConfigEntry> entries;
      Status read = forEachEntry(node, [&](std::string key, const YamlNode& entry) -> Status {
        Result<ConfigValue> value = YamlConfigValue(entry);
        if (!value.ok()) return value.error();
        entries.push_back({std::move(key), std::move(*value)});
        return {};
      });
      if (!read.ok()) return read.error();
      return ConfigValue::Mapping(std::move(entries));
    }
    case YamlNode::Type::Null: break;
  }
  return ConfigValue::Null();
}

Status YamlReadConfig(const YamlNode& node, Config& into) {
  if (node.IsNull()) {
    into.clear();
    return {};
  }
  if (!node.IsMap()) return YamlKindError(node, "map[string]interface {}");
  return forEachEntry(node, [&](std::string key, const YamlNode& entry) -> Status {
    Result<ConfigValue> value = YamlConfigValue(entry);
    if (!value.ok()) return value.error();
    into[key] = std::move(*value);
    return {};
  });
}

}  // namespace velum
