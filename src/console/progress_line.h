// The live line under a long step on a terminal: redrawn in place as work
// goes on and erased when it is done, so that nothing of it stays on the
// screen. Off a terminal nothing is drawn.
#pragma once

#include <string>
#include <string_view>

namespace velum {

// Draws `text` (dimmed, one level below the latest step line, cut to the
// terminal's width) over the previous progress text. Redraws come at most
// ten times a second unless `now` is set.
void ShowProgress(std::string_view text, bool now = false);

// Erases the progress line, if one is drawn. Every printer calls it before
// writing.
void EraseProgress();

// The progress line as drawn: indentation for `level` and the text cut to
// `columns` - 1 characters (code points).
std::string ProgressLineText(std::string_view text, int level, int columns);

}  // namespace velum
