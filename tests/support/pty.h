// Running code under a pseudo-terminal, for the terminal prompts: the code
// runs in a child process whose standard input and output are the terminal,
// and the test types keys when the expected text has been drawn.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace velum::testing {

struct PtyStep {
  std::string waitFor;  // text to wait for in the output (after the previous one)
  std::string send;     // then these bytes are typed
};

struct PtyRun {
  std::string screen;    // everything written to the terminal
  std::string result;    // what the body returned
  int status = -1;       // the child's exit status
  bool stalled = false;  // some awaited text never came (the child was killed)
};

// Runs `body` in a child process on a new 80x24 pseudo-terminal and plays the
// steps. A step whose text does not show up within a generous safety limit
// stops the run (stalled).
PtyRun RunInPty(const std::function<std::string()>& body, const std::vector<PtyStep>& steps);

// Standard input read from /dev/null for the lifetime of the value (so that
// no terminal is attached, even when the tests run from one).
class NoTerminalInput {
 public:
  NoTerminalInput();
  ~NoTerminalInput();
  NoTerminalInput(const NoTerminalInput&) = delete;
  NoTerminalInput& operator=(const NoTerminalInput&) = delete;

 private:
  int saved_;
};

}  // namespace velum::testing
