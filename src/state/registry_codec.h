// The text of currently.yaml: writing a registry as YAML and reading it
// back.
//
// A profile's record is the theme reference as the user typed it and, when
// one was chosen, the variant. A record without a variant is one line,
// "PROFILE: REFERENCE", as earlier versions of velum wrote and read it; a
// record with a variant is a mapping below the profile's name:
//
//   abcd1234.default:
//     theme: lepton
//     variant: photon
//
// (An earlier velum leaves such a record out, as it does any value that is
// not text: it takes that profile for one without a theme.)
#pragma once

#include <map>
#include <optional>
#include <string>

namespace velum {

struct ThemeRecord {
  std::string theme;    // the reference as typed
  std::string variant;  // empty when none was chosen

  bool operator==(const ThemeRecord&) const = default;
};

using ThemeRecords = std::map<std::string, ThemeRecord>;

// The YAML text of the records, as written to currently.yaml.
std::string EncodeRecords(const ThemeRecords& records);
// The records of a registry text; what cannot be read is left out.
ThemeRecords DecodeRecords(const std::string& text);
// The same through the general YAML parser alone (DecodeRecords reads the
// simple form velum writes without it).
ThemeRecords DecodeRecordsGeneral(const std::string& text);
// The records of a registry text, or nothing when the text is not a registry
// at all (not YAML, or YAML that is neither empty nor a mapping).
std::optional<ThemeRecords> ParseRecords(const std::string& text);

// The same for records of a reference only (profile -> reference).
std::string EncodeRegistry(const std::map<std::string, std::string>& registry);
std::map<std::string, std::string> DecodeRegistry(const std::string& text);
std::optional<std::map<std::string, std::string>> ParseRegistry(const std::string& text);

// The references alone.
std::map<std::string, std::string> ThemesOf(const ThemeRecords& records);

}  // namespace velum
