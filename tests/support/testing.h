// Helpers shared by the tests: temporary folders, files, and running the
// built velum binary. The folders, files, environment and output capture work
// on every system (testing.cpp); running programs needs a POSIX system
// (testing_posix.cpp): on Windows (testing_windows.cpp) RunVelum, StartVelum
// and RunShell report that they cannot run, and tests that need them skip.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace velum::testing {

// A fresh folder below the system's temporary folder, removed at destruction.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  // path() joined with a relative path written with "/", in the system's
  // separators (so that it reads as the paths velum makes).
  std::string operator/(const std::string& rel) const;

 private:
  std::string path_;
};

// Writes a file, creating its parent folders.
void WriteTextFile(const std::string& path, const std::string& content);
std::string ReadTextFile(const std::string& path);
bool PathExists(const std::string& path);

// Every entry below `root` with its content ("PATH/" for a folder, "link:TARGET"
// for a symbolic link), for comparing a folder before and after; entries
// whose paths below `root` begin with `skipPrefix` (when given) are left out with what
// they hold. A missing root gives nothing.
std::map<std::string, std::string> SnapshotTree(const std::string& root,
                                                const std::string& skipPrefix = "");

// Sets or removes an environment variable of this process.
void SetEnvVar(const std::string& name, const std::string& value);
void UnsetEnvVar(const std::string& name);

// Sets an environment variable for the lifetime of the value (restoring the
// previous value afterwards).
class ScopedEnv {
 public:
  ScopedEnv(std::string name, const std::string& value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  bool had_ = false;
  std::string old_;
};

// Captures what the code under test writes to standard output (and error).
class CaptureOutput {
 public:
  CaptureOutput();
  ~CaptureOutput();
  // Stops capturing and returns what was written to standard output.
  std::string Stdout();
  std::string Stderr();

 private:
  void finish();
  int savedOut_ = -1, savedErr_ = -1;
  std::string outFile_, errFile_;
  bool done_ = false;
  std::string out_, err_;
};

struct RunResult {
  int status = -1;  // exit status; -1 when killed by a signal
  std::string out;  // standard output
  std::string err;  // standard error
};

struct RunOptions {
  std::string home;                        // HOME of the run
  std::string cwd;                         // working folder (empty: current)
  std::map<std::string, std::string> env;  // more variables (DEBUG, PATH, ...)
  std::string input;                       // standard input
};

// Path of the velum binary under test ($VELUM_BINARY, else the one this build made).
std::string VelumBinary();
// The source tree ($VELUM_SOURCE_DIR, else the one this build came from).
std::string SourceDir();

// Whether this system can run the velum binary and bash from a test
// (RunVelum, StartVelum, RunShell); tests that need them skip where it cannot.
bool CanRunPrograms();
// Whether a test can make symbolic links here (wine cannot).
bool CanMakeSymlinks();
// The process's file-creation mask, or none where files have no POSIX modes.
std::optional<unsigned> FileCreationMask();

// Whether a variable changes velum's behaviour (DEBUG, COLORSCHEME, ...).
bool IsVelumSetting(const std::string& name);

// This process's environment without the variables that change velum's
// behaviour (DEBUG, COLORSCHEME, VIM_MODE, VIM_STYLE, EDITOR, VELUM_GIT_HOST,
// NO_COLOR, TERM),
// with `extra` added.
std::vector<std::string> EnvironmentWith(const std::map<std::string, std::string>& extra);
// The environment of a run: EnvironmentWith the options' variables and HOME.
std::vector<std::string> VelumEnvironment(const RunOptions& options);

// Runs the velum binary with the arguments, no terminal attached.
RunResult RunVelum(const std::vector<std::string>& args, const RunOptions& options);

// Starts the velum binary with the arguments in the background, its standard
// streams on /dev/null; returns its process id (-1 when it could not start).
int StartVelum(const std::vector<std::string>& args, const RunOptions& options);

// The text without its ANSI escape sequences (colours, cursor movement).
std::string StripAnsi(const std::string& text);

// Runs a shell command line through bash -c; returns its exit status and output.
RunResult RunShell(const std::string& command, const std::string& cwd = "");

}  // namespace velum::testing
