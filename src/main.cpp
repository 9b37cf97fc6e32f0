// Start-up: parse the command line, make sure the data folders exist, run
// one command and report its failure.
#include <new>
#include <string>
#include <vector>

#include "base/program_version.h"
#include "base/text.h"
#include "cli/options.h"
#include "commands/dispatch.h"
#include "commands/exit_status.h"
#include "commands/schedule_entries.h"
#include "commands/update_schedule.h"
#include "console/colour.h"
#include "console/printers.h"
#include "platform/arguments.h"
#include "platform/clock.h"
#include "platform/fs.h"
#include "platform/own_program.h"
#include "platform/signals.h"
#include "state/dirs.h"

namespace {

int run(const velum::Options& options) {
  using namespace velum;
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

}  // namespace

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
  // So is a --schedule value other than daily, weekly and off.
  if (std::string when = options.Text("--schedule"); !when.empty()) {
    if (auto choice = ParseScheduleChoice(when); !choice.ok()) {
      WriteErr("velum: " + choice.error().text() + "\n");
      return 1;
    }
  }

  if (Status made = MakeDataDirs(); !made.ok()) {
    WriteErr(made.error().text() + "\n");
    return 1;
  }
  // A scheduled run has no terminal: its output goes to the log, each run
  // under a line with its time.
  const bool logging = options.Bool("--log");
  if (logging) {
    if (Status opened = AppendOutputTo(UpdateLogPath()); !opened.ok()) {
      WriteErr("velum: couldn't open the log: " + opened.error().text() + "\n");
      return 1;
    }
    WriteOut("\n=== " + UtcTimestamp() + ": velum " + Join(ProgramArguments(argc, argv), " ") +
             "\n");
  }
  SetColourChoice(*colour);
  const int status = run(options);
  if (logging) WriteOut(Sprintf("=== exit status %d\n", status));
  return status;
}
