// A program run in the foreground while velum waits for it. The interrupts
// (Ctrl-C, SIGTERM, SIGHUP) that arrive meanwhile are handed on to that
// program under an InterruptHold (platform/signals.h) instead of ending velum
// at once, so that velum can tidy up after it.
#pragma once

#include <string>
#include <vector>

#include "base/error.h"
#include "platform/signals.h"  // InterruptHold: what hands interrupts on

namespace velum {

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
// Under an InterruptHold, interrupts are handed on to it meanwhile.
ForegroundResult RunInForeground(const std::string& path, const std::vector<std::string>& args);

// Removes the folder (RemoveAll) when the process ends through exit()
// before CancelRemoveAtExit is called for it; one folder at a time.
void RemoveAtExit(const std::string& path);
void CancelRemoveAtExit();

}  // namespace velum
