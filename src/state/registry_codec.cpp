#include "state/registry_codec.h"

#include <yaml-cpp/yaml.h>

#include <algorithm>

#include "state/natural_order.h"
#include "state/simple_yaml.h"
#include "state/yaml_writer.h"

namespace velum {

std::string EncodeRecords(const ThemeRecords& records) {
  std::vector<std::pair<std::string, ThemeRecord>> entries(records.begin(), records.end());
  // An insertion sort: it needs nothing of the order but that it is
  // deterministic, and registries are short.
  for (size_t i = 1; i < entries.size(); ++i) {
    for (size_t j = i; j > 0 && NaturalLess(entries[j].first, entries[j - 1].first); --j) {
      std::swap(entries[j], entries[j - 1]);
    }
  }
  std::vector<YamlEntry> written;
  for (const auto& [profile, record] : entries) {
    if (record.variant.empty()) {
      written.push_back({.key = profile, .text = record.theme});
    } else {
      written.push_back({.key = profile,
                         .mapping = {{"theme", record.theme}, {"variant", record.variant}},
                         .nested = true});
    }
  }
  return WriteYamlEntries(written);
}

namespace {

// A record written as a mapping: its theme (text) and variant (text, or
// none); nothing when it holds no theme.
std::optional<ThemeRecord> recordOf(const YAML::Node& node) {
  YAML::Node theme = node["theme"];
  if (!theme || !theme.IsScalar()) return std::nullopt;
  ThemeRecord record{.theme = theme.Scalar()};
  YAML::Node variant = node["variant"];
  if (variant && variant.IsScalar()) record.variant = variant.Scalar();
  return record;
}

}  // namespace

namespace {

// The records of a registry read in the simple form.
ThemeRecords recordsOfSimple(const SimpleMapping& simple) {
  ThemeRecords records;
  for (const auto& [key, theme] : simple.texts) records[key] = {.theme = theme};
  for (const auto& key : simple.nulls) records[key] = {};
  for (const auto& [key, mapping] : simple.nested) {
    auto theme = mapping.find("theme");
    if (theme == mapping.end()) continue;
    auto variant = mapping.find("variant");
    records[key] = {.theme = theme->second,
                    .variant = variant != mapping.end() ? variant->second : ""};
  }
  return records;
}

// The records of a registry's mapping read by the general parser.
ThemeRecords recordsOfMapping(const YAML::Node& root) {
  ThemeRecords records;
  for (const auto& entry : root) {
    if (!entry.first.IsScalar()) continue;
    // Lists are not records; an empty value is kept as the empty text.
    if (entry.second.IsScalar()) {
      records[entry.first.Scalar()] = {.theme = entry.second.Scalar()};
    } else if (entry.second.IsNull()) {
      records[entry.first.Scalar()] = {};
    } else if (entry.second.IsMap()) {
      if (auto record = recordOf(entry.second)) records[entry.first.Scalar()] = *record;
    }
  }
  return records;
}

}  // namespace

ThemeRecords DecodeRecords(const std::string& text) {
  // The registries velum writes are read without the general parser, which
  // costs much more for many profiles.
  if (auto simple = ReadSimpleMapping(text)) return recordsOfSimple(*simple);
  return DecodeRecordsGeneral(text);
}

ThemeRecords DecodeRecordsGeneral(const std::string& text) {
  try {
    YAML::Node root = YAML::Load(text);
    if (!root.IsMap()) return {};
    return recordsOfMapping(root);
  } catch (const YAML::Exception&) {
    return {};
  }
}

std::map<std::string, std::string> ThemesOf(const ThemeRecords& records) {
  std::map<std::string, std::string> themes;
  for (const auto& [profile, record] : records) themes[profile] = record.theme;
  return themes;
}

std::string EncodeRegistry(const std::map<std::string, std::string>& registry) {
  ThemeRecords records;
  for (const auto& [profile, theme] : registry) records[profile] = {.theme = theme};
  return EncodeRecords(records);
}

std::map<std::string, std::string> DecodeRegistry(const std::string& text) {
  return ThemesOf(DecodeRecords(text));
}

namespace {

// Whether a quoted scalar runs to the end of the text. The YAML reader
// accepts such a text, taking everything up to the end as the value; for the
// registry it means a damaged file.
bool hasUnterminatedQuote(const std::string& text) {
  char quote = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (quote == '"') {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        quote = 0;
      }
      continue;
    }
    if (quote == '\'') {
      if (c == '\'' && i + 1 < text.size() && text[i + 1] == '\'') {
        ++i;
      } else if (c == '\'') {
        quote = 0;
      }
      continue;
    }
    if (c == '#' && (i == 0 || text[i - 1] == ' ' || text[i - 1] == '\t' || text[i - 1] == '\n')) {
      while (i < text.size() && text[i] != '\n') ++i;
      continue;
    }
    if (c != '"' && c != '\'') continue;
    // Only a quote that begins a scalar opens a quoted one.
    size_t j = i;
    while (j > 0 && (text[j - 1] == ' ' || text[j - 1] == '\t')) --j;
    char before = j == 0 ? '\n' : text[j - 1];
    bool starts = before == '\n' || before == '[' || before == '{' || before == ',' ||
                  ((before == ':' || before == '-' || before == '?') && j < i);
    if (starts) quote = c;
  }
  return quote != 0;
}

}  // namespace

std::optional<ThemeRecords> ParseRecords(const std::string& text) {
  if (hasUnterminatedQuote(text)) return std::nullopt;
  // A text in the simple form is a mapping.
  if (auto simple = ReadSimpleMapping(text)) return recordsOfSimple(*simple);
  try {
    YAML::Node root = YAML::Load(text);
    if (!root.IsDefined() || root.IsNull()) return ThemeRecords{};
    if (!root.IsMap()) return std::nullopt;
    return recordsOfMapping(root);
  } catch (const YAML::Exception&) {
    return std::nullopt;
  }
}

std::optional<std::map<std::string, std::string>> ParseRegistry(const std::string& text) {
  auto records = ParseRecords(text);
  if (!records) return std::nullopt;
  return ThemesOf(*records);
}

}  // namespace velum
