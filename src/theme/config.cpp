#include "theme/config.h"

#include <cmath>

namespace velum {

ConfigValue ConfigValue::Text(std::string s) {
  ConfigValue v;
  v.kind = Kind::Text;
  v.text = std::move(s);
  return v;
}

ConfigValue ConfigValue::Integer(int64_t i) {
  ConfigValue v;
  v.kind = Kind::Integer;
  v.integer = i;
  v.text = std::to_string(i);
  return v;
}

ConfigValue ConfigValue::Real(double d) {
  ConfigValue v;
  v.kind = Kind::Real;
  v.real = d;
  v.text = ShortestReal(d);
  return v;
}

ConfigValue ConfigValue::Boolean(bool b) {
  ConfigValue v;
  v.kind = Kind::Boolean;
  v.boolean = b;
  v.text = b ? "true" : "false";
  return v;
}

ConfigValue ConfigValue::Null() {
  return ConfigValue{};
}

ConfigValue ConfigValue::List(std::vector<ConfigValue> items) {
  ConfigValue v;
  v.kind = Kind::List;
  v.items = std::move(items);
  return v;
}

ConfigValue ConfigValue::Mapping(std::vector<ConfigEntry> entries) {
  ConfigValue v;
  v.kind = Kind::Mapping;
  v.entries = std::move(entries);
  return v;
}

// Values compare by kind and content; the text as written does not count
// for numbers and booleans (0x10 equals 16), and a real NaN equals a NaN.
bool ConfigValue::operator==(const ConfigValue& other) const {
  if (kind != other.kind) return false;
  switch (kind) {
    case Kind::Text: return text == other.text;
    case Kind::Integer: return integer == other.integer;
    case Kind::Real: return real == other.real || (std::isnan(real) && std::isnan(other.real));
    case Kind::Boolean: return boolean == other.boolean;
    case Kind::Null: return true;
    case Kind::List: return items == other.items;
    case Kind::Mapping: return entries == other.entries;
  }
  return false;
}

FmtArg ToFmtArg(const ConfigValue& value) {
  switch (value.kind) {
    case ConfigValue::Kind::Text: return FmtArg(value.text);
    case ConfigValue::Kind::Integer: return FmtArg(value.integer);
    case ConfigValue::Kind::Real: return FmtArg(value.real);
    case ConfigValue::Kind::Boolean: return FmtArg(value.boolean);
    case ConfigValue::Kind::Null: return FmtArg(nullptr);
    case ConfigValue::Kind::List: {
      std::vector<FmtArg> items;
      items.reserve(value.items.size());
      for (const ConfigValue& item : value.items) items.push_back(ToFmtArg(item));
      return FmtArg::List(std::move(items));
    }
    case ConfigValue::Kind::Mapping: {
      std::vector<std::pair<std::string, FmtArg>> entries;
      entries.reserve(value.entries.size());
      for (const auto& [key, item] : value.entries) entries.emplace_back(key, ToFmtArg(item));
      return FmtArg::Map(std::move(entries));
    }
  }
  return FmtArg(nullptr);
}

}  // namespace velum
