#include "commands/variant_choice.h"

#include <vector>

#include "base/text.h"
#include "base/visible.h"
#include "commands/vim_mode.h"
#include "console/printers.h"
#include "platform/terminal.h"

namespace velum {

namespace {

// The names, each made safe to show, separated by commas.
std::string shownNames(const std::vector<std::string>& names) {
  return Join(velum::apply([](const std::string& name) { return VisibleText(name); }, names), ", ");
}

}  // namespace

Result<VariantChoice> chooseVariant(const Options& options, const Manifest& manifest, int level) {
  VariantChoice choice;
  choice.name = options.Text("VARIANT");
  auto variants = manifest.AvailableVariants();
  if (variants.empty() || !choice.name.empty()) return choice;
  if (!StdinIsTerminal()) {
    if (manifest.DefaultVariant.empty()) {
      return Errorf(
          "no variant chosen: the theme names no default variant, so without a terminal its "
          "variant must follow its name (one of %s)",
          shownNames(variants));
    }
    std::vector<std::string> others;
    for (const auto& name : variants) {
      if (name != manifest.DefaultVariant) others.push_back(name);
    }
    if (others.empty()) {
      lic(kBullet, level, "Installing the default variant [bold]%s",
          VisibleText(manifest.DefaultVariant));
    } else {
      lic(kBullet, level, "Installing the default variant [bold]%s[reset] (the others: %s)",
          VisibleText(manifest.DefaultVariant), shownNames(others));
    }
    choice.name = manifest.DefaultVariant;
    return choice;
  }
  lic(kBullet, level, "Please choose the theme's variant");
  choice.name = AskSelect("Install variant", variants, VimModeEnabled());
  choice.noneChosen = choice.name.empty();
  return choice;
}

}  // namespace velum
