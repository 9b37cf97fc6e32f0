// Runs the one command that the parsed command line names.
#pragma once

#include "base/error.h"
#include "cli/options.h"

namespace velum {

// Runs the chosen command and hands back its error unchanged.
Status dispatchCommand(const Options& options);

// Prints a command's error as a red heading and a staircase of bullets, one
// per ": "-separated part of its text.
void printErrorReport(const Error& error);

}  // namespace velum
