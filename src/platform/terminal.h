// Interactive prompts on the terminal. Without a terminal on standard input
// no prompt is drawn and the default answer is taken at once; a prompt that
// fails also gives its default; Ctrl-C gives the default too and requests a
// stop of the command (see signals.h). The terminal is always
// restored.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace velum {

bool StdinIsTerminal();

// Whether the prompts draw in colour (they do unless told otherwise); their
// cursor movements stay either way.
void SetPromptColour(bool on);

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

// One entry of a checklist: an on/off switch, or a value chosen among
// `values`. Texts are shown with their control characters made visible.
struct ChecklistItem {
  std::string name;
  std::string description;
  bool isSwitch = false;
  bool on = false;                  // isSwitch
  std::string value;                // otherwise: the value now (may be empty)
  std::vector<std::string> values;  // otherwise: what enter offers
  bool isText = false;              // otherwise: any value may also be typed in

  bool operator==(const ChecklistItem&) const = default;
};

// A browsable checklist: space turns a switch on or off, enter on another
// entry opens its values (and, for a text entry, a line to type one in), "/"
// starts a new filter of the entries by name or description (enter keeps
// it, Escape drops it; the cursor stays on its entry while it still shows),
// enter on "done", which always stays in view, confirms. The key hint fits
// 80 columns in two lines. The entries as edited when confirmed; nothing
// when the list was left (Escape, after asking whether to drop the changes
// when there are some; Ctrl-D; Ctrl-C, which also requests a stop) or there
// is no terminal.
std::optional<std::vector<ChecklistItem>> AskChecklist(const std::string& message,
                                                       std::vector<ChecklistItem> items,
                                                       bool vimMode);

}  // namespace velum
