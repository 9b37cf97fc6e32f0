#include "commands/variant_choice.h"

#include "commands/vim_mode.h"
#include "console/printers.h"
#include "platform/terminal.h"

namespace velum {

VariantChoice chooseVariant(const Options& options, const Manifest& manifest, int level) {
  VariantChoice choice;
  choice.name = options.Text("VARIANT");
  auto variants = manifest.AvailableVariants();
  if (variants.empty() || !choice.name.empty()) return choice;
  lic(kBullet, level, "Please choose the theme's variant");
  choice.name = AskSelect("Install variant", variants, VimModeEnabled());
  choice.noneChosen = choice.name.empty();
  return choice;
}

}  // namespace velum
