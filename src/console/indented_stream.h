// Text that arrives piece by piece (a hook's output), shown as it comes
// between two empty lines, every line indented, without the blank space at
// its start and end.
#pragma once

#include <string>
#include <string_view>

namespace velum {

struct IndentedStream {
  std::string indent;
  bool opened = false;   // the empty line before it is written
  bool started = false;  // something other than white space came
  std::string held;      // white space not yet known to be inside the text
};

// What to write for the next piece.
std::string FeedIndented(IndentedStream& stream, std::string_view piece);

// What to write at the end. Fed whole, the text shows as
// "\n" + each line of the trimmed text after the indent + "\n\n".
std::string FinishIndented(IndentedStream& stream);

}  // namespace velum
