// The terminal (or console) of standard input while a prompt reads keys from
// it: raw mode (no echo, no line editing, Ctrl-C as a key), the keys it
// sends, and the screen the prompt draws on. The prompts themselves
// (terminal.cpp) are the same on every system.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

#include "platform/terminal_keys.h"

namespace velum {

// Whether standard input is a terminal keys can be read from.
bool InputIsTerminal();

// Writes the whole text to standard output, escape sequences included.
void WriteToTerminal(std::string_view text);

struct TerminalSize {
  size_t cols = 80;
  size_t rows = 24;
};

// The size of the terminal of standard output (else of standard input);
// 80 by 24 when neither has one.
TerminalSize PromptTerminalSize();

// The terminal of standard input in raw mode for the lifetime of the value;
// the previous settings and the cursor are restored however the prompt ends.
class RawTerminal {
 public:
  RawTerminal();
  ~RawTerminal();
  RawTerminal(const RawTerminal&) = delete;
  RawTerminal& operator=(const RawTerminal&) = delete;

  bool active() const;
  void hideCursor();

  // The next key; EndOfInput when standard input ends or fails. A stop
  // signal (signals.h) that arrives while waiting ends the wait as Ctrl-C.
  Key readKey();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace velum
