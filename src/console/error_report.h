// The layout of the final error report: one bullet per error of the chain,
// each message wrapped by words to the terminal's width.
#pragma once

#include <string>
#include <vector>

#include "base/error.h"

namespace velum {

// The messages of an error's chain, outermost first: each error's text
// without its cause's text and the ": " before it. A message that doesn't
// end with its cause's text (the cause sits inside it) keeps it and ends
// the list; an error that only passes its cause on adds no message. Colons
// inside a message never split it.
std::vector<std::string> ErrorChainMessages(const Error& error);

// The lines of a message laid out in `width` columns. A line break is kept
// after a line that ends with ".", "!", "?" or ":" and before an empty line,
// a line that begins with white space, a list mark ("- ", "* ", "• ", "1. ")
// or a label ("fatal: "); other line breaks (prose broken by its writer)
// join lines like a space. Lines break between words; a word longer than a
// line stands alone. Always at least one line.
std::vector<std::string> WrapMessage(const std::string& text, size_t width);

}  // namespace velum
