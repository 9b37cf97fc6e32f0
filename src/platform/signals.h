// Stopping on request: SIGINT, SIGTERM and SIGHUP (and Ctrl-C at a prompt)
// are noted instead of ending the process at once, so that the running
// command can put back what it changed and remove its temporary files. The
// command asks StopRequested at its safe points; the entry point then ends
// the process with 128 + the signal's number.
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

// Whether a process with this id exists.
bool ProcessExists(int pid);

}  // namespace velum
