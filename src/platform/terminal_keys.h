// Decoding the bytes a terminal sends in raw mode, and the key events a
// Windows console gives, into key presses.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace velum {

enum class KeyKind {
  Char,  // a printable character (space included), in `ch`
  Enter,
  Backspace,
  Up,
  Down,
  Left,
  Right,
  Home,
  End,
  Interrupt,   // Ctrl-C
  EndOfInput,  // Ctrl-D
  Escape,
  Unknown,  // anything else (other control characters, unknown sequences)
};

struct Key {
  KeyKind kind = KeyKind::Unknown;
  char32_t ch = 0;    // KeyKind::Char
  size_t length = 0;  // bytes taken from the input
};

// The key at the start of `bytes` (not empty). Nothing when the bytes begin a
// longer sequence that is not complete yet and `more` says further bytes may
// still come; with `more` false an incomplete sequence is decoded as what it
// can be (a lone ESC is Escape).
std::optional<Key> DecodeKey(std::string_view bytes, bool more);

// A key event of a Windows console (ReadConsoleInputW) as a key press: its
// virtual-key code, the character it typed (surrogate pairs already joined;
// 0 when none) and whether the key went down. Nothing for the events that
// are no key press of their own (releases, Shift or Ctrl alone). A character
// typed with Alt and the number pad comes with the release of Alt.
std::optional<Key> DecodeConsoleKey(unsigned virtualKey, char32_t ch, bool keyDown);

}  // namespace velum
