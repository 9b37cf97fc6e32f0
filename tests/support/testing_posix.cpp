// Environment, output capture and running programs on POSIX systems.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "support/testing.h"

extern char** environ;

namespace velum::testing {

void SetEnvVar(const std::string& name, const std::string& value) {
  setenv(name.c_str(), value.c_str(), 1);
}

void UnsetEnvVar(const std::string& name) {
  unsetenv(name.c_str());
}

CaptureOutput::CaptureOutput() {
  fflush(stdout);
  fflush(stderr);
  char o[] = "/tmp/velum-out-XXXXXX";
  char e[] = "/tmp/velum-err-XXXXXX";
  int fo = mkstemp(o);
  int fe = mkstemp(e);
  outFile_ = o;
  errFile_ = e;
  savedOut_ = dup(1);
  savedErr_ = dup(2);
  dup2(fo, 1);
  dup2(fe, 2);
  close(fo);
  close(fe);
}

void CaptureOutput::finish() {
  if (done_) return;
  done_ = true;
  fflush(stdout);
  fflush(stderr);
  dup2(savedOut_, 1);
  dup2(savedErr_, 2);
  close(savedOut_);
  close(savedErr_);
  out_ = ReadTextFile(outFile_);
  err_ = ReadTextFile(errFile_);
  unlink(outFile_.c_str());
  unlink(errFile_.c_str());
}

namespace {

RunResult spawnAndWait(const std::vector<std::string>& argvIn,
                       const std::vector<std::string>& envIn, const std::string& cwd,
                       const std::string& input) {
  TempDir io;
  std::string inPath = io / "in", outPath = io / "out", errPath = io / "err";
  WriteTextFile(inPath, input);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, inPath.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  std::vector<std::string> argvStore = argvIn, envStore = envIn;
  std::vector<char*> argv, envp;
  for (auto& a : argvStore) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto& e : envStore) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = 0;
  RunResult r;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) {
    posix_spawn_file_actions_destroy(&actions);
    return r;
  }
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  waitpid(pid, &status, 0);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = ReadTextFile(outPath);
  r.err = ReadTextFile(errPath);
  return r;
}

}  // namespace

std::vector<std::string> EnvironmentWith(const std::map<std::string, std::string>& extra) {
  std::vector<std::string> env;
  for (char** e = environ; e && *e; ++e) {
    std::string entry = *e;
    std::string key = entry.substr(0, entry.find('='));
    if (extra.count(key) || IsVelumSetting(key)) {
      continue;
    }
    env.push_back(entry);
  }
  for (const auto& [k, v] : extra) env.push_back(k + "=" + v);
  return env;
}

int StartVelum(const std::vector<std::string>& args, const RunOptions& options) {
  std::vector<std::string> argStore = {VelumBinary()};
  argStore.insert(argStore.end(), args.begin(), args.end());
  std::vector<std::string> envStore = VelumEnvironment(options);
  std::vector<char*> argv, envp;
  for (auto& a : argStore) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto& e : envStore) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

RunResult RunVelum(const std::vector<std::string>& args, const RunOptions& options) {
  std::vector<std::string> argv = {VelumBinary()};
  argv.insert(argv.end(), args.begin(), args.end());
  return spawnAndWait(argv, VelumEnvironment(options), options.cwd, options.input);
}

RunResult RunShell(const std::string& command, const std::string& cwd) {
  return spawnAndWait({"bash", "-c", command}, EnvironmentWith({}), cwd, "");
}

bool CanRunPrograms() {
  return true;
}

bool CanMakeSymlinks() {
  return true;
}

std::optional<unsigned> FileCreationMask() {
  const mode_t mask = umask(0);
  umask(mask);
  return mask;
}

}  // namespace velum::testing
