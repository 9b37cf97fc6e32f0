// Running the velum binary on a pseudo-terminal, answering its prompts like
// a person.
#pragma once

#include <string>
#include <vector>

#include "support/pty.h"
#include "support/testing.h"

namespace velum::testing {

inline constexpr const char* kKeyDown = "\x1b[B";
inline constexpr const char* kKeyUp = "\x1b[A";
inline constexpr const char* kKeyEnter = "\r";
inline constexpr const char* kKeyCtrlC = "\x03";

struct TerminalRun {
  int status = -1;       // exit status of velum
  std::string output;    // everything written to the terminal (standard error included)
  bool stalled = false;  // an awaited text never came
};

// Runs velum with the arguments on a new terminal and plays the steps: wait
// for each step's text, then type its keys.
TerminalRun RunVelumInTerminal(const std::vector<std::string>& args, const RunOptions& options,
                               const std::vector<PtyStep>& steps);

}  // namespace velum::testing
