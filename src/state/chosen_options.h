// options.yaml: the theme options set with `velum set`, by profile (its full
// path, see record_keys.h), with the theme they were set for, so that installing that theme
// again (reapply) keeps them.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "base/error.h"

namespace velum {

// A value set for a theme option: on/off (written as true/false) or a text.
struct OptionSetting {
  bool isSwitch = false;
  bool on = false;   // isSwitch
  std::string text;  // otherwise

  bool operator==(const OptionSetting& other) const = default;
};

struct ChosenOptions {
  std::string theme;  // the theme reference recorded for the profile when they were set
  std::map<std::string, OptionSetting> values;  // by preference name
};

// The options recorded for the profile (none: an empty record). A missing
// file holds none; a file that cannot be read is an error.
Result<ChosenOptions> ChosenOptionsOf(const std::string& profileFullName);

// Every profile's record.
Result<std::map<std::string, ChosenOptions>> AllChosenOptions();

// Replaces the profile's record; a record without values removes it.
Status RecordChosenOptions(const std::string& profileFullName, const ChosenOptions& chosen);

// Removes the profile's record (nothing to do when it has none).
Status ForgetChosenOptions(const std::string& profileFullName);

// Moves a file of records that cannot be read out of the way (see
// SetAsideDamaged) and returns where it went.
Result<std::string> SetAsideChosenOptions();

// Moves records from the keys of `moves` to their values; a record already
// kept under the new key stays and the old one goes.
Status RekeyChosenOptions(const std::map<std::string, std::string>& moves);

// The file's text for these records, and the records of a file's text
// (nothing when it is not such a file).
std::string EncodeChosenOptions(const std::map<std::string, ChosenOptions>& records);
std::optional<std::map<std::string, ChosenOptions>> ParseChosenOptions(const std::string& text);

}  // namespace velum
