// Whether velum's output carries colour: on a terminal yes, into a file or a
// pipe no, and never when the user asked for none (NO_COLOR, TERM=dumb);
// --color=always|never settles it whatever the rest says.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"

namespace velum {

enum class ColourChoice { Auto, Always, Never };

// "auto" (or the empty text: the option not given), "always" or "never".
Result<ColourChoice> ParseColourChoice(std::string_view text);

// The decision for a choice: Always and Never as they say; Auto colours a
// terminal unless NO_COLOR is set (to any value, the empty one included) or
// TERM is "dumb".
bool ColourWanted(ColourChoice choice, bool isTerminal, const std::optional<std::string>& noColor,
                  std::string_view term);

// Sets the run's choice (Auto until then) and decides for standard output
// and the prompts.
void SetColourChoice(ColourChoice choice);

// Whether standard output gets colour: the run's choice, decided once.
bool ColourOn();

// Whether a live progress line may be drawn: standard output is a terminal
// that can move its cursor (not TERM=dumb).
bool ProgressWanted();

}  // namespace velum
