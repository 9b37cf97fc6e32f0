// The use command's question of which variant to install.
#pragma once

#include <string>

#include "cli/options.h"
#include "theme/manifest.h"

namespace velum {

struct VariantChoice {
  std::string name;         // possibly empty
  bool noneChosen = false;  // a choice was required and none was made
};

// VARIANT when given; else, for a theme with variants, the one chosen in a
// prompt.
VariantChoice chooseVariant(const Options& options, const Manifest& manifest, int level);

}  // namespace velum
