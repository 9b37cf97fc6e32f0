// What a start of Firefox does to a profile's preferences, for the tests of
// velum's handling of them: every preference the profile's user.js sets (its
// last active line for each) is written into prefs.js, in place when prefs.js
// has it already, else at the end. Nothing happens without a user.js.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "firefox/prefs_edit.h"
#include "support/testing.h"

namespace velum::testing {

inline void FirefoxStarts(const std::string& profile) {
  const std::string userJS = profile + "/user.js";
  if (!std::filesystem::exists(userJS)) return;
  PrefValues values;
  for (const auto& [name, value] : UserPrefValues(ReadTextFile(userJS))) values[name] = value;
  if (values.empty()) return;
  const std::string prefsJS = profile + "/prefs.js";
  std::string before = std::filesystem::exists(prefsJS) ? ReadTextFile(prefsJS) : "";
  std::string after = EditPrefs(before, values);
  if (after != before) WriteTextFile(prefsJS, after);
}

}  // namespace velum::testing
