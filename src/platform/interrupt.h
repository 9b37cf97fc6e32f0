// Ctrl-C and termination requests while work that has to clean up runs: the
// signal is recorded, the work notices it, cleans up, and the process then
// ends as the signal would have ended it.
#pragma once

namespace velum {

// While a value lives, SIGINT, SIGTERM and SIGHUP are recorded instead of
// ending the process (and interrupt blocking calls). Guards nest; when the
// outermost one ends after a signal was recorded, the previous handling is
// restored and the signal raised again, so the process ends as it would have.
class InterruptGuard {
 public:
  InterruptGuard();
  ~InterruptGuard();
  InterruptGuard(const InterruptGuard&) = delete;
  InterruptGuard& operator=(const InterruptGuard&) = delete;
};

// The signal recorded since the outermost guard began; 0 when none.
int PendingInterrupt();

}  // namespace velum
