// A theme's recommended add-ons: the offer to open their pages in Firefox.
#pragma once

#include <string>
#include <vector>

#include "base/error.h"

namespace velum {

// Asks whether to open the add-on pages and opens each in Firefox, profile by
// profile, waiting for Firefox to close each time.
Status offerAddons(const std::vector<std::string>& addons, const std::vector<std::string>& targets,
                   int level);

}  // namespace velum
