// The usage text: the help that --help prints and the command-line grammar.
#pragma once

#include <string>

namespace velum {

extern const char* const kUsageText;

// The "Usage:" section: from "Usage:" through its last indented line,
// without trailing white space.
std::string UsageSection();

}  // namespace velum
