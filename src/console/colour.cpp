#include "console/colour.h"

#include "platform/env.h"
#include "platform/terminal.h"
#include "platform/tty.h"

namespace velum {

namespace {

ColourChoice runChoice = ColourChoice::Auto;
std::optional<bool> decided;

}  // namespace

Result<ColourChoice> ParseColourChoice(std::string_view text) {
  if (text.empty() || text == "auto") return ColourChoice::Auto;
  if (text == "always") return ColourChoice::Always;
  if (text == "never") return ColourChoice::Never;
  return Errorf("--color takes auto, always or never, not %q", std::string(text));
}

bool ColourWanted(ColourChoice choice, bool isTerminal, const std::optional<std::string>& noColor,
                  std::string_view term) {
  switch (choice) {
    case ColourChoice::Always: return true;
    case ColourChoice::Never: return false;
    case ColourChoice::Auto: break;
  }
  return isTerminal && !noColor.has_value() && term != "dumb";
}

void SetColourChoice(ColourChoice choice) {
  runChoice = choice;
  decided.reset();
  SetPromptColour(ColourOn());
}

bool ColourOn() {
  if (!decided) {
    decided = ColourWanted(runChoice, StdoutIsTerminal(), GetEnv("NO_COLOR"), GetEnvText("TERM"));
  }
  return *decided;
}

bool ProgressWanted() {
  return StdoutIsTerminal() && GetEnvText("TERM") != "dumb";
}

}  // namespace velum
