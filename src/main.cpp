// Start-up: parse the command line, make sure the data folders exist, run
// one command and report its failure.
#include <new>
#include <string>
#include <vector>

#include "base/program_version.h"
#include "cli/options.h"
#include "commands/dispatch.h"
#include "commands/exit_status.h"
#include "console/colour.h"
#include "console/printers.h"
#include "platform/arguments.h"
#include "platform/fs.h"
#include "platform/signals.h"
#include "state/dirs.h"

int main(int argc, char** argv) {
  using namespace velum;
  Options options = ParseCommandLineOrExit(ProgramArguments(argc, argv), "");
  // --color is part of the command line: a value it does not take is a bad
  // command line (status 1), before anything is done.
  auto colour = ParseColourChoice(options.Text("--color"));
  if (!colour.ok()) {
    WriteErr("velum: " + colour.error().text() + "\n");
    return 1;
  }
  SetColourChoice(*colour);

  if (Status made = MakeDataDirs(); !made.ok()) {
    WriteErr(made.error().text() + "\n");
    return 1;
  }

  InstallStopHandlers();
  // Memory that can't be had ends the command with an error, after what it
  // holds has been put back on the way out, never with an abort.
  Status result;
  try {
    result = dispatchCommand(options);
  } catch (const std::bad_alloc&) {
    result = Error("out of memory");
  }
  // A stop (a signal, or Ctrl-C at a prompt) ends the run as the signal
  // would have: 128 + its number. What the command changed is put back.
  if (int signal = StopSignal(); signal != 0) return 128 + signal;
  if (!result.ok()) {
    printErrorReport(result.error());
    // A failure is reported as one: scripts calling velum can tell.
    return 1;
  }
  return ExitStatus();
}
