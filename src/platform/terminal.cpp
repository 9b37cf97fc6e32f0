#include "platform/terminal.h"

#include <algorithm>
#include <cctype>
#include <csignal>
#include <optional>

#include "base/format.h"
#include "base/text.h"
#include "base/visible.h"
#include "platform/escape_filter.h"
#include "platform/signals.h"
#include "platform/terminal_keys.h"
#include "platform/terminal_raw.h"

namespace velum {

namespace {

constexpr const char* kReset = "\x1b[0m";
constexpr const char* kBold = "\x1b[1m";
constexpr const char* kCyan = "\x1b[36m";
constexpr const char* kGreen = "\x1b[32m";
constexpr const char* kRed = "\x1b[31m";
constexpr const char* kDim = "\x1b[2m";
// At most this many choices are shown at once; the list scrolls.
constexpr size_t kMaxPageSize = 10;

bool promptColour = true;

void writeAll(std::string_view text) {
  WriteToTerminal(promptColour ? std::string(text) : WithoutColour(text));
}

TerminalSize windowSize() {
  return PromptTerminalSize();
}

// Terminal rows a text takes at the given width.
size_t rowsOf(std::string_view text, size_t cols) {
  size_t rows = 0;
  for (const auto& line : Split(text, "\n")) {
    size_t width = DisplayWidth(line);
    rows += width == 0 ? 1 : (width + cols - 1) / cols;
  }
  return rows;
}

// Draws frames in place: each frame replaces the previous one.
class Painter {
 public:
  void draw(const std::string& frame) {
    std::string out;
    if (rows_ > 0) {
      out += "\r";
      if (rows_ > 1) out += "\x1b[" + std::to_string(rows_ - 1) + "A";
      out += "\x1b[J";
    }
    out += frame;
    writeAll(out);
    rows_ = rowsOf(frame, windowSize().cols);
  }
  // Replaces the last frame with a final line and moves below it.
  void finish(const std::string& line) {
    draw(line);
    writeAll("\n");
    rows_ = 0;
  }

 private:
  size_t rows_ = 0;
};

std::string question(const std::string& message) {
  return std::string(kGreen) + kBold + "?" + kReset + " " + kBold + VisibleText(message) + kReset;
}

std::string answered(const std::string& message, const std::string& answer) {
  std::string line = question(message);
  if (!answer.empty()) line += std::string(" ") + kCyan + answer + kReset;
  return line;
}

std::optional<bool> parseYesNo(const std::string& input) {
  std::string answer = TrimSpace(input);
  for (auto& c : answer) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (answer == "y" || answer == "yes") return true;
  if (answer == "n" || answer == "no") return false;
  return std::nullopt;
}

// The list prompts' state and drawing.
struct ChoiceList {
  const std::string& message;
  const std::vector<std::string>& choices;
  bool multiple;
  bool vimMode;
  size_t cursor = 0;
  size_t top = 0;
  std::vector<bool> chosen;

  std::string frame() {
    size_t page =
        std::min({choices.size(), kMaxPageSize, std::max<size_t>(windowSize().rows, 4) - 2});
    if (cursor < top) top = cursor;
    if (cursor >= top + page) top = cursor + 1 - page;
    std::string hint = multiple ? "space to choose, enter to confirm" : "enter to choose";
    hint = (vimMode ? "[↑/↓ or k/j to move, " : "[↑/↓ to move, ") + hint + "]";
    std::string out = question(message) + " " + kDim + hint + kReset;
    for (size_t i = top; i < top + page; ++i) {
      out += "\n";
      bool here = i == cursor;
      out += here ? std::string(kCyan) + "❯ " : std::string("  ");
      if (multiple) {
        out += chosen[i] ? std::string(kGreen) + "◉" + (here ? kCyan : kReset) : std::string("◯");
        out += " ";
      }
      out += choices[i];
      if (here) out += kReset;
    }
    return out;
  }

  // Moves, toggles; true when the key ends the prompt (answer in `confirmed`).
  bool handle(const Key& key, bool& confirmed) {
    bool up = key.kind == KeyKind::Up || (vimMode && key.kind == KeyKind::Char && key.ch == 'k');
    bool down =
        key.kind == KeyKind::Down || (vimMode && key.kind == KeyKind::Char && key.ch == 'j');
    if (up) {
      cursor = cursor == 0 ? choices.size() - 1 : cursor - 1;
    } else if (down) {
      cursor = cursor + 1 == choices.size() ? 0 : cursor + 1;
    } else if (key.kind == KeyKind::Home) {
      cursor = 0;
    } else if (key.kind == KeyKind::End) {
      cursor = choices.size() - 1;
    } else if (multiple && key.kind == KeyKind::Char && key.ch == ' ') {
      chosen[cursor] = !chosen[cursor];
    } else if (key.kind == KeyKind::Enter) {
      confirmed = true;
      return true;
    } else if (key.kind == KeyKind::Interrupt || key.kind == KeyKind::EndOfInput) {
      // Ctrl-C stops the whole command; Ctrl-D only leaves the prompt.
      if (key.kind == KeyKind::Interrupt) RequestStop(SIGINT);
      confirmed = false;
      return true;
    }
    return false;
  }
};

// Runs a list prompt; nothing when it was interrupted.
std::optional<ChoiceList> runChoices(const std::string& message,
                                     const std::vector<std::string>& choices, bool multiple,
                                     bool vimMode, const std::vector<bool>& ticked = {}) {
  if (choices.empty() || !StdinIsTerminal()) return std::nullopt;
  RawTerminal terminal;
  if (!terminal.active()) return std::nullopt;
  terminal.hideCursor();
  std::vector<bool> chosen(choices.size(), false);
  for (size_t i = 0; i < chosen.size() && i < ticked.size(); ++i) chosen[i] = ticked[i];
  ChoiceList list{message, choices, multiple, vimMode, 0, 0, chosen};
  Painter painter;
  painter.draw(list.frame());
  while (true) {
    bool confirmed = false;
    if (list.handle(terminal.readKey(), confirmed)) {
      if (!confirmed) {
        painter.finish(answered(message, ""));
        return std::nullopt;
      }
      std::string answer;
      if (multiple) {
        for (size_t i = 0; i < choices.size(); ++i) {
          if (!list.chosen[i]) continue;
          if (!answer.empty()) answer += ", ";
          answer += choices[i];
        }
      } else {
        answer = choices[list.cursor];
      }
      painter.finish(answered(message, answer));
      return list;
    }
    painter.draw(list.frame());
  }
}

// The start of a text that fits in `cols` terminal columns.
std::string fitted(const std::string& text, size_t cols) {
  if (DisplayWidth(text) <= cols) return text;
  std::string out;
  size_t width = 0;
  size_t i = 0;
  while (i < text.size()) {
    auto [rune, length] = DecodeRune(text, i);
    if (length == 0) length = 1;
    std::string piece = text.substr(i, length);
    size_t w = DisplayWidth(piece);
    if (width + w + 1 > cols) break;
    out += piece;
    width += w;
    i += length;
  }
  return out + "…";
}

bool contains(const std::string& haystack, const std::string& lowerNeedle) {
  return ToLowerSimple(haystack).find(lowerNeedle) != std::string::npos;
}

// The checklist's state and drawing. Row 0 is "done", drawn first and never
// scrolled away; the others are the entries that pass the filter.
struct Checklist {
  const std::string& message;
  std::vector<ChecklistItem>& items;
  const std::vector<ChecklistItem>& original;
  bool vimMode;
  std::string filter;
  bool typingFilter = false;
  std::vector<size_t> shown;  // indexes of the entries that pass the filter
  size_t cursor = 0;          // row: 0 is "done"
  size_t top = 0;             // the first entry in view (an index of `shown`)

  // The filter changed: the cursor stays on its entry while that still
  // shows, else goes to the first one that does.
  void refilter() {
    std::optional<size_t> current;
    if (cursor > 0 && cursor - 1 < shown.size()) current = shown[cursor - 1];
    shown.clear();
    const std::string needle = ToLowerSimple(filter);
    for (size_t i = 0; i < items.size(); ++i) {
      if (needle.empty() || contains(items[i].name, needle) ||
          contains(items[i].description, needle)) {
        shown.push_back(i);
      }
    }
    if (!current) return;
    auto at = std::find(shown.begin(), shown.end(), *current);
    cursor =
        at != shown.end() ? static_cast<size_t>(at - shown.begin()) + 1 : (shown.empty() ? 0 : 1);
  }

  size_t rows() const { return shown.size() + 1; }

  size_t changes() const {
    size_t n = 0;
    for (size_t i = 0; i < items.size() && i < original.size(); ++i)
      n += items[i] == original[i] ? 0 : 1;
    return n;
  }

  std::string row(size_t r, size_t cols) const {
    bool here = r == cursor;
    std::string line = here ? std::string(kCyan) + "❯ " : std::string("  ");
    if (r == 0) {
      size_t n = changes();
      line += std::string(kBold) + "done" + kReset + kDim +
              (n == 0 ? std::string("  (nothing changed)")
                      : "  (saves " + std::to_string(n) + (n == 1 ? " change)" : " changes)")) +
              kReset;
      return line;
    }
    const ChecklistItem& item = items[shown[r - 1]];
    std::string text;
    if (item.isSwitch) {
      text = std::string(item.on ? "◉ " : "◯ ") + VisibleText(item.name);
    } else {
      text = "▸ " + VisibleText(item.name) + " = " +
             (item.value.empty() ? std::string("(unset)") : VisibleText(item.value));
    }
    std::string description = VisibleText(item.description);
    size_t room = cols > 4 ? cols - 4 : 1;
    std::string plain = fitted(text, room);
    line += (item.isSwitch && item.on && !here ? std::string(kGreen) : std::string()) + plain;
    size_t used = DisplayWidth(plain);
    if (!description.empty() && used + 4 < room) {
      line += std::string(kReset) + kDim + "  " + fitted(description, room - used - 2);
    }
    line += kReset;
    return line;
  }

  std::string frame() {
    TerminalSize size = windowSize();
    size_t cols = std::max<size_t>(size.cols, 20);
    // Question, two hint lines, the filter line, "done": the rest is for
    // the entries.
    size_t fixed = 5;
    size_t page =
        std::min({shown.size(), size_t{15}, std::max<size_t>(size.rows, fixed + 2) - fixed});
    if (cursor > 0) {
      size_t entry = cursor - 1;
      if (entry < top) top = entry;
      if (entry >= top + page) top = entry + 1 - page;
    }
    if (top + page > shown.size()) top = shown.size() - page;
    std::string move = vimMode ? "↑/↓ or k/j move" : "↑/↓ move";
    std::string hint1 = move + " · space switches on/off · enter opens values · / filters";
    std::string hint2 = "enter on \"done\" saves the changes · Esc leaves";
    std::string out = question(message);
    out += "\n" + std::string(kDim) + fitted(hint1, cols - 1) + kReset;
    out += "\n" + std::string(kDim) + fitted(hint2, cols - 1) + kReset;
    if (typingFilter || !filter.empty()) {
      out += "\n" + std::string(kCyan) + "/" + kReset + VisibleText(filter) +
             (typingFilter ? "▏" : "") + std::string(kDim) + "  (" + std::to_string(shown.size()) +
             " of " + std::to_string(items.size()) + ")" + kReset;
    }
    out += "\n" + row(0, cols);
    for (size_t e = top; e < top + page; ++e) out += "\n" + row(e + 1, cols);
    if (top + page < shown.size()) {
      out += "\n" + std::string(kDim) + "  ↓ " + std::to_string(shown.size() - top - page) +
             " more" + kReset;
    }
    return out;
  }
};

// A line typed in for a text entry, drawn below the checklist; nothing when
// it was left with Escape, Ctrl-D or Ctrl-C.
std::optional<std::string> typeValue(RawTerminal& terminal, Painter& painter,
                                     const ChecklistItem& item) {
  std::string text = item.value;
  while (true) {
    painter.draw(question(item.name) + " " + VisibleText(text) + "▏\n" + kDim +
                 "type the value · enter sets it · Esc goes back" + kReset);
    Key key = terminal.readKey();
    if (key.kind == KeyKind::Interrupt) {
      RequestStop(SIGINT);
      return std::nullopt;
    }
    if (key.kind == KeyKind::Escape || key.kind == KeyKind::EndOfInput) return std::nullopt;
    if (key.kind == KeyKind::Enter) return text;
    if (key.kind == KeyKind::Char) {
      AppendRune(text, key.ch);
    } else if (key.kind == KeyKind::Backspace) {
      while (!text.empty()) {
        bool lead = (static_cast<unsigned char>(text.back()) & 0xC0) != 0x80;
        text.pop_back();
        if (lead) break;
      }
    }
  }
}

constexpr const char* kTypeAValue = "✎ type a value…";

// The values of a non-switch entry, as a list below the checklist (a text
// entry's ends with a line to type one in); the chosen value, or nothing.
std::optional<std::string> chooseValue(RawTerminal& terminal, Painter& painter,
                                       const ChecklistItem& item, bool vimMode) {
  if (item.values.empty()) {
    if (item.isText) return typeValue(terminal, painter, item);
    return std::nullopt;
  }
  std::vector<std::string> shown;
  for (const auto& v : item.values) shown.push_back(VisibleText(v));
  if (item.isText) shown.push_back(kTypeAValue);
  std::string message = item.name;
  ChoiceList list{message, shown, false, vimMode, 0, 0, std::vector<bool>(shown.size(), false)};
  for (size_t i = 0; i < item.values.size(); ++i) {
    if (item.values[i] == item.value) list.cursor = i;
  }
  painter.draw(list.frame());
  while (true) {
    Key key = terminal.readKey();
    if (key.kind == KeyKind::Escape) return std::nullopt;
    bool confirmed = false;
    if (list.handle(key, confirmed)) {
      if (!confirmed) return std::nullopt;
      if (list.cursor >= item.values.size()) return typeValue(terminal, painter, item);
      return item.values[list.cursor];
    }
    painter.draw(list.frame());
  }
}

// Whether to leave the checklist although entries were changed: asked below
// it; only y or Y leaves.
bool dropChanges(RawTerminal& terminal, Painter& painter, Checklist& list) {
  size_t n = list.changes();
  painter.draw(list.frame() + "\n" + kRed + kBold + "Drop " + std::to_string(n) +
               (n == 1 ? " change" : " changes") + " and leave? " + kReset + kDim +
               "(y/N; enter on \"done\" saves them)" + kReset);
  Key key = terminal.readKey();
  if (key.kind == KeyKind::Interrupt) RequestStop(SIGINT);
  return key.kind == KeyKind::Interrupt ||
         (key.kind == KeyKind::Char && (key.ch == 'y' || key.ch == 'Y'));
}

}  // namespace

std::optional<std::vector<ChecklistItem>> AskChecklist(const std::string& message,
                                                       std::vector<ChecklistItem> items,
                                                       bool vimMode) {
  if (!StdinIsTerminal()) return std::nullopt;
  RawTerminal terminal;
  if (!terminal.active()) return std::nullopt;
  terminal.hideCursor();
  const std::vector<ChecklistItem> original = items;
  Checklist list{message, items, original, vimMode};
  list.refilter();
  Painter painter;
  painter.draw(list.frame());
  while (true) {
    Key key = terminal.readKey();
    if (key.kind == KeyKind::Interrupt || key.kind == KeyKind::EndOfInput) {
      if (key.kind == KeyKind::Interrupt) RequestStop(SIGINT);
      painter.finish(answered(message, ""));
      return std::nullopt;
    }
    if (list.typingFilter) {
      if (key.kind == KeyKind::Char) {
        AppendRune(list.filter, key.ch);
      } else if (key.kind == KeyKind::Backspace) {
        while (!list.filter.empty()) {
          bool lead = (static_cast<unsigned char>(list.filter.back()) & 0xC0) != 0x80;
          list.filter.pop_back();
          if (lead) break;
        }
      } else if (key.kind == KeyKind::Enter) {
        list.typingFilter = false;
        if (list.cursor == 0 && !list.shown.empty()) list.cursor = 1;
      } else if (key.kind == KeyKind::Escape) {
        list.typingFilter = false;
        list.filter.clear();
      }
      list.refilter();
      painter.draw(list.frame());
      continue;
    }
    bool up = key.kind == KeyKind::Up || (vimMode && key.kind == KeyKind::Char && key.ch == 'k');
    bool down =
        key.kind == KeyKind::Down || (vimMode && key.kind == KeyKind::Char && key.ch == 'j');
    if (up) {
      list.cursor = list.cursor == 0 ? list.rows() - 1 : list.cursor - 1;
    } else if (down) {
      list.cursor = list.cursor + 1 == list.rows() ? 0 : list.cursor + 1;
    } else if (key.kind == KeyKind::Home) {
      list.cursor = 0;
    } else if (key.kind == KeyKind::End) {
      list.cursor = list.rows() - 1;
    } else if (key.kind == KeyKind::Escape) {
      if (!list.filter.empty()) {
        list.filter.clear();
        list.refilter();
      } else if (list.changes() == 0 || dropChanges(terminal, painter, list)) {
        painter.finish(answered(message, ""));
        return std::nullopt;
      }
    } else if (key.kind == KeyKind::Char && key.ch == '/') {
      // A new filter each time.
      list.filter.clear();
      list.typingFilter = true;
      list.refilter();
    } else if (key.kind == KeyKind::Char && key.ch == ' ' && list.cursor > 0) {
      ChecklistItem& item = items[list.shown[list.cursor - 1]];
      if (item.isSwitch) item.on = !item.on;
    } else if (key.kind == KeyKind::Enter) {
      if (list.cursor == 0) {
        painter.finish(answered(message, "done"));
        return items;
      }
      ChecklistItem& item = items[list.shown[list.cursor - 1]];
      if (item.isSwitch) {
        item.on = !item.on;
      } else if (auto chosen = chooseValue(terminal, painter, item, vimMode)) {
        item.value = *chosen;
      }
    }
    // Ctrl-C among the values or at a question stops the whole command.
    if (StopSignal() != 0) {
      painter.finish(answered(message, ""));
      return std::nullopt;
    }
    painter.draw(list.frame());
  }
}

bool StdinIsTerminal() {
  return InputIsTerminal();
}

void SetPromptColour(bool on) {
  promptColour = on;
}

bool AskYesNo(const std::string& message, bool defaultYes) {
  if (!StdinIsTerminal()) return defaultYes;
  RawTerminal terminal;
  if (!terminal.active()) return defaultYes;
  std::string prompt =
      question(message) + " " + kDim + (defaultYes ? "(Y/n)" : "(y/N)") + kReset + " ";
  std::string input;
  std::string complaint;
  Painter painter;
  painter.draw(prompt);
  while (true) {
    Key key = terminal.readKey();
    switch (key.kind) {
      case KeyKind::Char: AppendRune(input, key.ch); break;
      case KeyKind::Backspace:
        // Remove the last character (a whole UTF-8 sequence).
        while (!input.empty()) {
          bool lead = (static_cast<unsigned char>(input.back()) & 0xC0) != 0x80;
          input.pop_back();
          if (lead) break;
        }
        break;
      case KeyKind::Interrupt:
        // Ctrl-C stops the whole command; the caller sees the request.
        RequestStop(SIGINT);
        painter.finish(answered(message, ""));
        return defaultYes;
      case KeyKind::EndOfInput: painter.finish(answered(message, "")); return defaultYes;
      case KeyKind::Enter: {
        std::optional<bool> answer =
            TrimSpace(input).empty() ? std::optional<bool>(defaultYes) : parseYesNo(input);
        if (answer) {
          painter.finish(answered(message, *answer ? "Yes" : "No"));
          return *answer;
        }
        complaint = std::string(kRed) + "✘ " + kReset + QuoteText(input) +
                    " is not a valid answer, please type y or n" + "\n";
        input.clear();
        break;
      }
      default: continue;
    }
    painter.draw(complaint + prompt + input);
  }
}

std::string AskSelect(const std::string& message, const std::vector<std::string>& choices,
                      bool vimMode) {
  auto list = runChoices(message, choices, false, vimMode);
  if (!list) return "";
  return choices[list->cursor];
}

std::vector<std::string> AskMultiSelect(const std::string& message,
                                        const std::vector<std::string>& choices, bool vimMode,
                                        const std::vector<bool>& ticked) {
  auto list = runChoices(message, choices, true, vimMode, ticked);
  std::vector<std::string> out;
  if (!list) return out;
  for (size_t i = 0; i < choices.size(); ++i) {
    if (list->chosen[i]) out.push_back(choices[i]);
  }
  return out;
}

}  // namespace velum
