// Running external programs: found on PATH, empty standard input, output
// captured, waited for.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/error.h"

namespace velum {

// The full path of an executable found through PATH (a name with a "/" is
// taken as it is); nothing when there is none.
std::optional<std::string> FindProgram(const std::string& name);

struct ProcessSpec {
  std::string program;                                   // a name looked up on PATH, or a path
  std::vector<std::string> args;                         // without the program itself
  std::string workdir;                                   // empty: the current one
  std::vector<std::pair<std::string, std::string>> env;  // added to the environment
  bool captureStderr = true;                             // false: standard error is discarded
};

struct ProcessResult {
  std::string path;  // the resolved program path, or the bare name when not found
  bool started = false;
  int exitStatus = -1;  // valid when started and not killed by a signal
  std::string output;   // standard output (and error) in the order written
  // Why it did not succeed: the start failure or "exit status N"; empty on success.
  std::string failure;
  int errorCode = 0;  // errno of a start failure

  bool ok() const { return failure.empty(); }
  Error error() const { return Error(failure, errorCode); }
};

ProcessResult RunProcess(const ProcessSpec& spec);

// "PATH ARG1 ARG2": a command line for messages.
std::string CommandLineText(const std::string& path, const std::vector<std::string>& args);

}  // namespace velum
