// Interactive prompts on the terminal. Without a terminal on standard input
// no prompt is drawn and the default answer is taken at once; a prompt that
// fails also gives its default; Ctrl-C gives the default too and requests a
// stop of the command (see signals.h). The terminal is always
// restored.
#pragma once

#include <string>
#include <vector>

namespace velum {

bool StdinIsTerminal();

// "message (y/N)"; y or yes answers yes, n or no answers no (any case),
// Enter alone the default.
bool AskYesNo(const std::string& message, bool defaultYes);

// One choice from a list; the empty text when nothing was chosen.
std::string AskSelect(const std::string& message, const std::vector<std::string>& choices,
                      bool vimMode);

// Any number of choices; the chosen texts in the order of the list. The
// choices whose entry in `ticked` is true start chosen (the others, and all
// when `ticked` is empty, start unchosen); a prompt that is not answered
// still chooses nothing.
std::vector<std::string> AskMultiSelect(const std::string& message,
                                        const std::vector<std::string>& choices, bool vimMode,
                                        const std::vector<bool>& ticked = {});

}  // namespace velum
