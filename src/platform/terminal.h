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

// Any number of choices, nothing pre-selected; the chosen texts in the order
// of the list.
std::vector<std::string> AskMultiSelect(const std::string& message,
                                        const std::vector<std::string>& choices, bool vimMode);

}  // namespace velum
