// The use command's question of which profiles to install into.
#pragma once

#include <string>
#include <vector>

#include "base/error.h"
#include "cli/options.h"
#include "theme/manifest.h"

namespace velum {

struct TargetProfiles {
  std::vector<std::string> paths;
  bool noneSelected = false;  // the user selected nothing in the prompt
};

// The profile folders to install into: --profiles as given (relative entries
// taken inside the profiles folder), else every listed one with
// --all-profiles, else the ones chosen in a prompt after the Firefox
// compatibility report. `heading` is the step line above the prompt. Without
// a terminal, a choice that needs the prompt is an error naming the options.
Result<TargetProfiles> chooseTargetProfiles(
    const Options& options, const Manifest& manifest, int level, const std::string& osName,
    const std::string& heading = "Please select profiles to apply the theme on");

}  // namespace velum
