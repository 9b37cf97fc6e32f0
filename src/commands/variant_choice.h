// The use command's question of which variant to install.
#pragma once

#include <string>

#include "base/error.h"
#include "cli/options.h"
#include "theme/manifest.h"

namespace velum {

struct VariantChoice {
  std::string name;         // possibly empty
  bool noneChosen = false;  // the prompt was left without a choice
};

// VARIANT when given; else, for a theme with variants, the one chosen in a
// prompt. Without a terminal to ask on, the theme's default variant is taken
// (a step line says so and names the others); a theme that names no default
// then fails, listing its variants: a run without a terminal never ends
// quietly having installed nothing.
Result<VariantChoice> chooseVariant(const Options& options, const Manifest& manifest, int level);

// The prompt's lines: each variant by its name, the default first and marked
// "(default)", with the first line of its description; `order` receives the
// variant names in the same order.
std::vector<std::string> VariantChoiceLabels(const Manifest& manifest,
                                             std::vector<std::string>& order);

}  // namespace velum
