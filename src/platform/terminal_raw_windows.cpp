#include "platform/terminal_raw.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <deque>

#include "platform/signals.h"
#include "platform/tty.h"

namespace velum {

namespace {

constexpr const char* kShowCursor = "\x1b[?25h";
constexpr const char* kHideCursor = "\x1b[?25l";

// How often a prompt waiting for a key looks for a stop signal.
constexpr DWORD kStopCheckMs = 100;

HANDLE input() {
  return GetStdHandle(STD_INPUT_HANDLE);
}

bool isConsole(HANDLE handle) {
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
         GetFileType(handle) == FILE_TYPE_CHAR && GetConsoleMode(handle, &mode);
}

}  // namespace

// Keys are read from a console; the prompts draw with escape sequences, so
// a console that takes none of them (an old one) asks nothing and the
// defaults are taken, as without a terminal.
bool InputIsTerminal() {
  return isConsole(input()) && !StdoutIsPlainConsole();
}

void WriteToTerminal(std::string_view text) {
  HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  while (!text.empty()) {
    DWORD n = 0;
    if (!WriteFile(output, text.data(), static_cast<DWORD>(text.size()), &n, nullptr) || n == 0) {
      return;
    }
    text.remove_prefix(n);
  }
}

TerminalSize PromptTerminalSize() {
  TerminalSize size;
  size.cols = static_cast<size_t>(TerminalColumns());
  size.rows = static_cast<size_t>(TerminalRows());
  return size;
}

struct RawTerminal::State {
  DWORD saved = 0;
  bool active = false;
  bool cursorHidden = false;
  std::deque<Key> pending;  // keys held down repeat
  char16_t highSurrogate = 0;
};

RawTerminal::RawTerminal() : state_(std::make_unique<State>()) {
  std::fflush(stdout);
  if (!GetConsoleMode(input(), &state_->saved)) return;
  // No line editing, no echo, and Ctrl-C as a key rather than an event.
  DWORD raw =
      state_->saved & ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT |
                                          ENABLE_PROCESSED_INPUT | ENABLE_VIRTUAL_TERMINAL_INPUT);
  state_->active = SetConsoleMode(input(), raw);
}

RawTerminal::~RawTerminal() {
  if (state_->cursorHidden) WriteToTerminal(kShowCursor);
  if (state_->active) SetConsoleMode(input(), state_->saved);
}

bool RawTerminal::active() const {
  return state_->active;
}

void RawTerminal::hideCursor() {
  WriteToTerminal(kHideCursor);
  state_->cursorHidden = true;
}

Key RawTerminal::readKey() {
  while (true) {
    if (!state_->pending.empty()) {
      Key key = state_->pending.front();
      state_->pending.pop_front();
      return key;
    }
    // A stop signal that arrives while waiting for a key ends the prompt
    // as Ctrl-C does.
    DWORD waited = WaitForSingleObject(input(), kStopCheckMs);
    if (waited == WAIT_TIMEOUT) {
      if (StopSignal() != 0) {
        Key stop;
        stop.kind = KeyKind::Interrupt;
        return stop;
      }
      continue;
    }
    INPUT_RECORD record{};
    DWORD n = 0;
    if (waited != WAIT_OBJECT_0 || !ReadConsoleInputW(input(), &record, 1, &n)) {
      Key end;
      end.kind = KeyKind::EndOfInput;
      return end;
    }
    if (n == 0 || record.EventType != KEY_EVENT) continue;
    const KEY_EVENT_RECORD& event = record.Event.KeyEvent;
    char32_t ch = static_cast<char16_t>(event.uChar.UnicodeChar);
    // A character beyond the first plane comes in two halves.
    if (ch >= 0xD800 && ch <= 0xDBFF) {
      if (event.bKeyDown || event.wVirtualKeyCode == VK_MENU) state_->highSurrogate = ch;
      continue;
    }
    if (ch >= 0xDC00 && ch <= 0xDFFF) {
      if (state_->highSurrogate == 0) continue;
      ch = 0x10000 + ((state_->highSurrogate - 0xD800) << 10) + (ch - 0xDC00);
      state_->highSurrogate = 0;
    }
    auto key = DecodeConsoleKey(event.wVirtualKeyCode, ch, event.bKeyDown);
    if (!key) continue;
    for (WORD i = 0; i < std::max<WORD>(event.wRepeatCount, 1); ++i)
      state_->pending.push_back(*key);
  }
}

}  // namespace velum
