// A program run in the foreground while velum waits for it, and the
// interrupts (Ctrl-C, SIGTERM, SIGHUP) that arrive meanwhile: they are handed
// on to that program instead of ending velum at once, so that velum can tidy
// up after it.
#pragma once

#include <string>
#include <vector>

#include "base/error.h"

namespace velum {

// While a value lives, an interrupt does not end the process: it is
// remembered and handed on to the program that RunInForeground waits for.
// Destroying the value puts the previous handling back and forgets the
// interrupt. One value at a time.
class InterruptHold {
 public:
  InterruptHold();
  ~InterruptHold();
  InterruptHold(const InterruptHold&) = delete;
  InterruptHold& operator=(const InterruptHold&) = delete;

  // The signal number of the last interrupt received, 0 when none came.
  int received() const;
};

// Ends the process the way the interrupt would have ended it, so that the
// calling shell sees it (status 128 + the signal number).
[[noreturn]] void EndByInterrupt(int signal);

struct ForegroundResult {
  bool started = false;
  int exitStatus = -1;  // valid when started and not ended by a signal
  int signal = 0;       // the signal that ended it, 0 when it exited
  // Why it did not succeed: the start failure, "exit status N" or
  // "signal: NAME"; empty on success.
  std::string failure;
  int errorCode = 0;  // errno of a start failure

  bool ok() const { return failure.empty(); }
  Error error() const { return Error(failure, errorCode); }
};

// Starts the program at `path` with the arguments, standard input empty and
// standard output and error shared with velum, and waits until it ends.
ForegroundResult RunInForeground(const std::string& path, const std::vector<std::string>& args);

// Removes the folder (RemoveAll) when the process ends through exit()
// before CancelRemoveAtExit is called for it; one folder at a time.
void RemoveAtExit(const std::string& path);
void CancelRemoveAtExit();

}  // namespace velum
