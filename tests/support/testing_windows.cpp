// Environment and output capture on Windows. Running the velum binary and
// bash from a unit test needs a POSIX system: here they report that they
// cannot run (tests that need them check CanRunPrograms() and skip).
#include <fcntl.h>
#include <io.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <windows.h>

#include <cstdio>
#include <filesystem>

#include "platform/temp_dir.h"
#include "platform/wide.h"
#include "support/testing.h"

namespace velum::testing {

void SetEnvVar(const std::string& name, const std::string& value) {
  // _wputenv_s keeps the C library's copy and the process's environment in step.
  _wputenv_s(Widen(name).c_str(), Widen(value).c_str());
}

void UnsetEnvVar(const std::string& name) {
  _wputenv_s(Widen(name).c_str(), L"");
}

namespace {

int OpenCaptureFile(std::string& path, const char* name) {
  static int counter = 0;
  path = SystemTempDir() + "\\velum-" + name + "-" + std::to_string(GetCurrentProcessId()) + "-" +
         std::to_string(++counter);
  return _wopen(Widen(path).c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY,
                _S_IREAD | _S_IWRITE);
}

}  // namespace

CaptureOutput::CaptureOutput() {
  fflush(stdout);
  fflush(stderr);
  int fo = OpenCaptureFile(outFile_, "out");
  int fe = OpenCaptureFile(errFile_, "err");
  savedOut_ = _dup(1);
  savedErr_ = _dup(2);
  // _dup2 onto 1 and 2 also sets the process's standard handles, which
  // velum's console writes through.
  _dup2(fo, 1);
  _dup2(fe, 2);
  _close(fo);
  _close(fe);
}

void CaptureOutput::finish() {
  if (done_) return;
  done_ = true;
  fflush(stdout);
  fflush(stderr);
  _dup2(savedOut_, 1);
  _dup2(savedErr_, 2);
  _close(savedOut_);
  _close(savedErr_);
  out_ = ReadTextFile(outFile_);
  err_ = ReadTextFile(errFile_);
  _wunlink(Widen(outFile_).c_str());
  _wunlink(Widen(errFile_).c_str());
}

std::vector<std::string> EnvironmentWith(const std::map<std::string, std::string>& extra) {
  std::vector<std::string> env;
  wchar_t* block = GetEnvironmentStringsW();
  for (const wchar_t* e = block; e && *e; e += wcslen(e) + 1) {
    std::string entry = Narrow(e);
    std::string key = entry.substr(0, entry.find('=', 1));
    if (extra.count(key) || IsVelumSetting(key)) continue;
    env.push_back(entry);
  }
  if (block) FreeEnvironmentStringsW(block);
  for (const auto& [k, v] : extra) env.push_back(k + "=" + v);
  return env;
}

namespace {

RunResult CannotRun() {
  RunResult r;
  r.err = "running programs from a unit test needs a POSIX system\n";
  return r;
}

}  // namespace

RunResult RunVelum(const std::vector<std::string>&, const RunOptions&) {
  return CannotRun();
}

int StartVelum(const std::vector<std::string>&, const RunOptions&) {
  return -1;
}

RunResult RunShell(const std::string&, const std::string&) {
  return CannotRun();
}

bool CanRunPrograms() {
  return false;
}

bool CanMakeSymlinks() {
  return false;
}

std::optional<unsigned> FileCreationMask() {
  return std::nullopt;
}

}  // namespace velum::testing
