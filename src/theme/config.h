// Config: the Firefox preferences of a manifest, each value of any YAML kind
// with its kind preserved (user.js encodes each kind differently).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "base/format.h"

namespace velum {

struct ConfigEntry;

struct ConfigValue {
  enum class Kind { Text, Integer, Real, Boolean, Null, List, Mapping };
  Kind kind = Kind::Null;
  std::string text;                  // Text: the value; other scalars: as written in the YAML
  int64_t integer = 0;               // Integer
  double real = 0;                   // Real
  bool boolean = false;              // Boolean
  std::vector<ConfigValue> items;    // List
  std::vector<ConfigEntry> entries;  // Mapping, in file order

  static ConfigValue Text(std::string s);
  static ConfigValue Integer(int64_t i);
  static ConfigValue Real(double d);
  static ConfigValue Boolean(bool b);
  static ConfigValue Null();
  static ConfigValue List(std::vector<ConfigValue> items);
  static ConfigValue Mapping(std::vector<ConfigEntry> entries);

  bool operator==(const ConfigValue& other) const;
};

// One entry of a nested mapping. Shaped like a std::pair (first: the key,
// second: the value), which cannot hold the still incomplete ConfigValue.
struct ConfigEntry {
  std::string first;
  ConfigValue second;

  bool operator==(const ConfigEntry& other) const = default;
};

// Preference name -> value.
using Config = std::map<std::string, ConfigValue>;

// Source-like form for messages ("can't serialize %#v").
FmtArg ToFmtArg(const ConfigValue& value);

}  // namespace velum
