// What SIGINT, SIGTERM and SIGHUP (the interrupts) do to velum. This file
// owns their handling and the signals it records; there are three regimes:
//
// - Stopping on request (InstallStopHandlers, for the whole run): an
//   interrupt (or Ctrl-C at a prompt) is noted instead of ending the process
//   at once, so that the running command can put back what it changed and
//   remove its temporary files. The command asks StopRequested at its safe
//   points; the entry point then ends the process with 128 + the signal's
//   number.
// - Guarding work that has to clean up (InterruptGuard): the signal is
//   recorded, the work notices it (PendingInterrupt), cleans up, and the
//   signal is then raised again under the handling from before.
// - Holding interrupts for a program run in the foreground (InterruptHold):
//   they are handed on to that program, and velum ends after tidying up.
#pragma once

#include "base/error.h"

namespace velum {

// Installs the handlers that note SIGINT, SIGTERM and SIGHUP.
void InstallStopHandlers();

// The number of the first stop signal received, 0 when none.
int StopSignal();

// Notes a stop as if the signal had arrived (Ctrl-C read by a prompt).
void RequestStop(int signal);

// An error when a stop was requested ("interrupted by signal 2"), none
// otherwise.
Status StopRequested();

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

// While a value lives, an interrupt does not end the process: it is
// remembered and handed on to the program named by HandInterruptsTo.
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

// The process that a held interrupt is handed on to; 0 for none. An
// interrupt already held is handed on at once.
void HandInterruptsTo(int pid);

// Ends the process the way the interrupt would have ended it, so that the
// calling shell sees it (status 128 + the signal number).
[[noreturn]] void EndByInterrupt(int signal);

// Acts as if the signal had come from outside: on POSIX it is raised; on
// Windows, which has no signals, 1, 2 and 15 are noted as a console event
// would note them and any other number ends the process at once, with
// nothing cleaned up, and the status 128 + the number.
void SignalSelf(int signal);

// Whether a process with this id exists.
bool ProcessExists(int pid);

}  // namespace velum
