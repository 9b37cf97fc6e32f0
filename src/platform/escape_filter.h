// Output for a console that shows escape sequences instead of obeying them:
// the colour and cursor sequences taken out of text written in pieces.
#pragma once

#include <string>
#include <string_view>

namespace velum {

// What a filter holds between pieces: the start of a sequence cut off at the
// end of the previous one.
struct EscapeFilter {
  std::string pending;
};

// The piece without its escape sequences (ESC [ ... final byte, ESC ] ...
// BEL or ESC \, ESC and one character). A sequence that the piece ends in
// the middle of is kept for the next one.
std::string FilterEscapes(EscapeFilter& filter, std::string_view piece);

// The text without its colour and style sequences (ESC [ digits and ";" m);
// every other sequence, such as a cursor movement, stays.
std::string WithoutColour(std::string_view text);

}  // namespace velum
