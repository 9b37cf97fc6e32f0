#include "platform/arguments.h"

#include <windows.h>

#include "platform/command_line.h"
#include "platform/wide.h"

namespace velum {

// main's argv holds the arguments in the ANSI code page, where characters
// outside it are already lost ("?"). The wide command line has them all; it
// is split as the C runtime splits it.
std::vector<std::string> ProgramArguments(int argc, char** argv) {
  const wchar_t* line = GetCommandLineW();
  if (line == nullptr) {
    if (argc < 1) return {};
    return std::vector<std::string>(argv + 1, argv + argc);
  }
  std::vector<std::string> all = SplitCommandLine(Narrow(line));
  if (all.empty()) return {};
  return std::vector<std::string>(all.begin() + 1, all.end());
}

}  // namespace velum
