#include "commands/variant_choice.h"

#include <algorithm>
#include <vector>

#include "base/text.h"
#include "base/visible.h"
#include "commands/vim_mode.h"
#include "console/markup.h"
#include "console/printers.h"
#include "platform/terminal.h"

namespace velum {

namespace {

// The names, each made safe to show, separated by commas.
std::string shownNames(const std::vector<std::string>& names) {
  return Join(velum::apply([](const std::string& name) { return VisibleText(name); }, names), ", ");
}

// The first line of a description that holds anything.
std::string firstTextLine(const std::string& text) {
  for (const std::string& line : Split(text, "\n")) {
    std::string trimmed = TrimSpace(line);
    if (!trimmed.empty()) return trimmed;
  }
  return "";
}

}  // namespace

std::vector<std::string> VariantChoiceLabels(const Manifest& manifest,
                                             std::vector<std::string>& order) {
  order = manifest.AvailableVariants();
  auto isDefault = [&](const std::string& name) { return name == manifest.DefaultVariant; };
  std::stable_partition(order.begin(), order.end(), isDefault);
  // Theme texts go in after the markup is expanded: their brackets stay
  // brackets.
  auto sgr = [](const char* tag) { return "\x1b[" + std::string(markupTagParameters(tag)) + "m"; };
  std::vector<std::string> labels;
  for (const std::string& name : order) {
    std::string label = sgr("bold") + VisibleText(name) + sgr("reset");
    if (isDefault(name)) label += " " + sgr("green") + "(default)" + sgr("reset");
    auto variant = manifest.Variants.find(name);
    if (variant != manifest.Variants.end()) {
      std::string about = firstTextLine(variant->second.Description);
      if (!about.empty()) label += "  " + sgr("dim") + VisibleText(about) + sgr("reset");
    }
    labels.push_back(label);
  }
  return labels;
}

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
  std::vector<std::string> order;
  std::vector<std::string> labels = VariantChoiceLabels(manifest, order);
  std::string picked = AskSelect("Install variant", labels, VimModeEnabled());
  auto at = std::find(labels.begin(), labels.end(), picked);
  if (!picked.empty() && at != labels.end()) choice.name = order[at - labels.begin()];
  choice.noneChosen = choice.name.empty();
  return choice;
}

}  // namespace velum
