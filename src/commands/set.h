// The set command: theme options given as NAME=VALUE (NAME= goes back to the
// theme's value) written into each chosen profile.
#pragma once

#include <string>
#include <vector>

#include "base/error.h"
#include "cli/options.h"
#include "commands/option_profiles.h"

namespace velum {

Status RunCommandSet(const Options& options);

// Checks every NAME=VALUE against the options of every profile, then writes
// them into each; nothing is written when one fails.
Status SetThemeOptions(const std::vector<ProfileThemeOptions>& profiles,
                       const std::vector<std::string>& typed);

}  // namespace velum
