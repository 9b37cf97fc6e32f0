// The program's command-line arguments as UTF-8 texts.
#pragma once

#include <string>
#include <vector>

namespace velum {

// The arguments after the program's name. Where the system hands `main`
// bytes in its own code page (Windows), they are read again from the
// system's wide command line, so that every character survives; elsewhere
// they are argv as it is.
std::vector<std::string> ProgramArguments(int argc, char** argv);

}  // namespace velum
