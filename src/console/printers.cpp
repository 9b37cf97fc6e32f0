#include "console/printers.h"

#include <algorithm>
#include <cstdio>

#include "base/text.h"
#include "base/visible.h"
#include "console/colour.h"
#include "console/markup.h"
#include "console/progress_line.h"
#include "platform/env.h"
#include "platform/escape_filter.h"

namespace velum {

namespace {

constexpr std::string_view kLevelColours[] = {"blue",   "cyan", "green",   "yellow",
                                              "orange", "red",  "magenta", "white"};

int lastStepLevel = 0;

}  // namespace

bool DebugEnabled() {
  return !GetEnvText("DEBUG").empty();
}

int LastStepLevel() {
  return lastStepLevel;
}

// Colour is taken out at the last moment, so that every text (markup,
// rendered Markdown, highlighted YAML) follows the same rule.
void WriteOut(std::string_view text) {
  EraseProgress();
  std::string plain;
  if (!ColourOn()) text = plain = WithoutColour(text);
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

void WriteErr(std::string_view text) {
  EraseProgress();
  std::string plain;
  if (!ColourOn()) text = plain = WithoutColour(text);
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

// Every printer expands markup in its own format text only; its arguments
// may come from a theme or another program: their control characters are
// made visible and their brackets stay brackets.
namespace {

std::string formatLine(std::string_view format, const std::vector<FmtArg>& args) {
  return FormatArgs(expandMarkup(format), args, &VisibleText);
}

}  // namespace

void debugLine(std::string_view format, const std::vector<FmtArg>& args) {
  WriteOut(formatLine("[dim][ DEBUG ] " + std::string(format) + "\n", args));
}

void warnLine(std::string_view format, const std::vector<FmtArg>& args) {
  std::string f =
      (DebugEnabled() ? "[yellow][bold][WARNING] " : "[yellow][bold]") + std::string(format) + "\n";
  WriteOut(formatLine(f, args));
}

void errorLine(std::string_view format, const std::vector<FmtArg>& args) {
  std::string f =
      (DebugEnabled() ? "[red][bold][ ERROR ] " : "[red][bold]") + std::string(format) + "\n";
  WriteOut(formatLine(f, args));
}

void stepLine(std::string_view bullet, int level, std::string_view format,
              const std::vector<FmtArg>& args) {
  if (level < 0) level = 0;
  lastStepLevel = level;
  std::string prefix;
  if (DebugEnabled()) {
    prefix = "[  LOG  ]";
  } else {
    size_t colour = std::min<size_t>(static_cast<size_t>(level), std::size(kLevelColours) - 1);
    for (int i = 0; i < level; ++i) prefix += "  ";
    prefix += expandMarkup("[" + std::string(kLevelColours[colour]) + "]" + std::string(bullet));
  }
  // Spaces around the text are dropped; the reset that closes the markup
  // stays last.
  std::string text = formatLine(format, args);
  bool reset = text.ends_with(kResetSequence);
  if (reset) text.resize(text.size() - kResetSequence.size());
  text = TrimSpace(text);
  if (reset) text += kResetSequence;
  WriteOut(prefix + " " + text + "\n");
}

}  // namespace velum
