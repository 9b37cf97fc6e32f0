// Running external programs: found on PATH, empty standard input, output
// captured, waited for.
#pragma once

#include <cstddef>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/error.h"

namespace velum {

// The full path of an executable found through PATH (a name with a "/" is
// taken as it is); nothing when there is none.
std::optional<std::string> FindProgram(const std::string& name);

struct ProcessSpec {
  std::string program;            // a name looked up on PATH, or a path
  std::vector<std::string> args;  // without the program itself
  std::string workdir;            // empty: the current one
  std::string inputFile;  // a file the child reads as standard input; empty: none (the null device)
  std::vector<std::pair<std::string, std::string>> env;  // added to the environment
  bool captureStderr = true;                             // false: standard error is discarded
  // Called with each piece of output as it arrives.
  std::function<void(std::string_view)> onOutput;
  // Called about five times a second while the child runs; returning false
  // stops it (its process group is killed) and the result is `stopped`.
  std::function<bool()> onTick;
  // Only the last this many bytes of output are kept in `output`.
  size_t keepOutput = std::numeric_limits<size_t>::max();
  // Return as soon as the child itself exits, even when children it left
  // running in the background still hold its output open.
  bool untilMainExit = false;
};

struct ProcessResult {
  std::string path;  // the resolved program path, or the bare name when not found
  bool started = false;
  int exitStatus = -1;  // valid when started and not killed by a signal
  std::string output;   // standard output (and error) in the order written
  // Why it did not succeed: the start failure or "exit status N"; empty on success.
  std::string failure;
  int errorCode = 0;         // errno of a start failure
  bool stopped = false;      // onTick asked to stop it
  bool interrupted = false;  // Ctrl-C or a termination request came while it ran

  bool ok() const { return failure.empty(); }
  Error error() const { return Error(failure, errorCode); }
};

// Runs the program in a process group of its own. A Ctrl-C or termination
// request that comes meanwhile is passed on to that group; once the child is
// gone the signal ends this process too (see InterruptGuard), unless an
// enclosing InterruptGuard lets the caller clean up first.
ProcessResult RunProcess(const ProcessSpec& spec);

// Runs the programs at the same time, each as RunProcess would (without
// `untilMainExit`), and returns when all have ended; results in the order of
// `specs`. An interrupt is passed on to every one of them.
std::vector<ProcessResult> RunProcesses(const std::vector<ProcessSpec>& specs);

// "PATH ARG1 ARG2": a command line for messages.
std::string CommandLineText(const std::string& path, const std::vector<std::string>& args);

}  // namespace velum
