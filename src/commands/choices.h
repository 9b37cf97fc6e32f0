// The use command's questions: into which profiles, which variant, and the
// offer to open the theme's recommended add-ons.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "base/error.h"
#include "cli/options.h"
#include "theme/manifest.h"

namespace velum {

// vi-style keys in the choice prompts: VIM_MODE or VIM_STYLE is "1", or
// EDITOR names vim or nvim.
bool VimModeEnabled();

// The function's result for each element, in order.
std::vector<std::string> apply(const std::function<std::string(const std::string&)>& f,
                               const std::vector<std::string>& list);

// The prefix put in front of every line of the text (empty lines included).
std::string prefixEachLine(const std::string& text, const std::string& prefix);

struct TargetProfiles {
  std::vector<std::string> paths;
  bool noneSelected = false;  // the user selected nothing in the prompt
};

// The profile folders to install into: --profiles as given (relative entries
// taken inside the profiles folder), else every listed one with
// --all-profiles, else the ones chosen in a prompt after the Firefox
// compatibility report.
Result<TargetProfiles> chooseTargetProfiles(const Options& options, const Manifest& manifest,
                                            int level, const std::string& osName);

struct VariantChoice {
  std::string name;         // possibly empty
  bool noneChosen = false;  // a choice was required and none was made
};

// VARIANT when given; else, for a theme with variants, the one chosen in a
// prompt.
VariantChoice chooseVariant(const Options& options, const Manifest& manifest, int level);

// Asks whether to open the add-on pages and opens each in Firefox, profile by
// profile, waiting for Firefox to close each time.
Status offerAddons(const std::vector<std::string>& addons, const std::vector<std::string>& targets,
                   int level);

}  // namespace velum
