// The single command line a Windows program receives instead of an argument
// list: how arguments are quoted into it, and how the C runtime (and
// CommandLineToArgvW) splits it again. Pure text, the same on every system.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velum {

// The argument as it is written into a command line so that the program
// gets it back unchanged: as it is when it has no space, tab, line break or
// double quote and is not empty; otherwise in double quotes, with each
// embedded quote escaped by a backslash and the backslashes before a quote
// (or before the closing quote) doubled.
std::string QuoteCommandLineArgument(std::string_view arg);

// The program and its arguments as one command line.
std::string JoinCommandLine(std::string_view program, const std::vector<std::string>& args);

// A command line split as the C runtime does: the program name first (up to
// the first space, or between its double quotes, backslashes taken as they
// are), then the arguments.
std::vector<std::string> SplitCommandLine(std::string_view line);

// Whether the argument can be handed to a batch file (.bat, .cmd) as it is:
// cmd.exe, which runs those, gives its own meaning to quotes, percent signs
// and its operators, so arguments holding them are refused.
bool SafeBatchArgument(std::string_view arg);

}  // namespace velum
