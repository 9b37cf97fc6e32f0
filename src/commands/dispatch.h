// Runs the one command that the parsed command line names.
#pragma once

#include <cstddef>

#include "base/error.h"
#include "cli/options.h"

namespace velum {

// Runs the chosen command and hands back its error unchanged.
Status dispatchCommand(const Options& options);

// The code of an error that says plainly that a command found nothing to do
// (no profile chosen, none with a theme): its text is printed as it is,
// without the error heading, and the run still ends with status 1.
inline constexpr int kNothingDone = -32001;

// Prints a command's error as a red heading and a staircase of bullets, one
// per error of its chain (outermost first), each message wrapped by words to
// the terminal's width (COLUMNS, or no limit, when the output is no
// terminal) with its continuation lines under its text.
void printErrorReport(const Error& error);
// The same laid out for a terminal `columns` wide.
void printErrorReport(const Error& error, size_t columns);

}  // namespace velum
