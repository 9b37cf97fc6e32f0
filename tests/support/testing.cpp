#include "support/testing.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace velum::testing {

namespace fs = std::filesystem;

TempDir::TempDir() {
  std::string tmpl = (fs::temp_directory_path() / "velum-test-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  path_ = fs::canonical(tmpl).string();
}

TempDir::~TempDir() {
  std::error_code ec;
  // Make everything writable first (git objects, read-only fixtures).
  for (auto it = fs::recursive_directory_iterator(
           path_, fs::directory_options::skip_permission_denied, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (it->is_directory(ec) && !it->is_symlink(ec)) {
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
  }
  fs::remove_all(path_, ec);
}

void WriteTextFile(const std::string& path, const std::string& content) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f << content;
}

std::string ReadTextFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

std::map<std::string, std::string> SnapshotTree(const std::string& root,
                                                const std::string& skipPrefix) {
  namespace fs = std::filesystem;
  std::map<std::string, std::string> out;
  if (!fs::exists(root)) return out;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
       ++it) {
    std::string rel = fs::relative(it->path(), root).string();
    if (!skipPrefix.empty() && rel.starts_with(skipPrefix)) {
      it.disable_recursion_pending();
      continue;
    }
    if (it->is_symlink()) {
      out[rel] = "link:" + fs::read_symlink(it->path()).string();
    } else if (it->is_directory()) {
      out[rel + "/"] = "";
    } else {
      out[rel] = ReadTextFile(it->path().string());
    }
  }
  return out;
}

bool PathExists(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0;
}

ScopedEnv::ScopedEnv(std::string name, const std::string& value) : name_(std::move(name)) {
  if (const char* v = std::getenv(name_.c_str())) {
    had_ = true;
    old_ = v;
  }
  setenv(name_.c_str(), value.c_str(), 1);
}

ScopedEnv::~ScopedEnv() {
  if (had_) {
    setenv(name_.c_str(), old_.c_str(), 1);
  } else {
    unsetenv(name_.c_str());
  }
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

CaptureOutput::~CaptureOutput() {
  finish();
}

std::string CaptureOutput::Stdout() {
  finish();
  return out_;
}

std::string CaptureOutput::Stderr() {
  finish();
  return err_;
}

std::string VelumBinary() {
  const char* b = std::getenv("VELUM_BINARY");
  return b ? b : VELUM_BINARY_PATH;
}

std::string SourceDir() {
  const char* s = std::getenv("VELUM_SOURCE_DIR");
  return s ? s : VELUM_SOURCE_DIR_PATH;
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
    if (extra.count(key) || key == "DEBUG" || key == "COLORSCHEME" || key == "VIM_MODE" ||
        key == "VIM_STYLE" || key == "EDITOR" || key == "VELUM_GIT_HOST") {
      continue;
    }
    env.push_back(entry);
  }
  for (const auto& [k, v] : extra) env.push_back(k + "=" + v);
  return env;
}

std::vector<std::string> VelumEnvironment(const RunOptions& options) {
  auto extra = options.env;
  if (!options.home.empty()) extra["HOME"] = options.home;
  return EnvironmentWith(extra);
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

std::string StripAnsi(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\x1b' && i + 1 < text.size() && text[i + 1] == '[') {
      size_t j = i + 2;
      while (j < text.size() && !(text[j] >= 0x40 && text[j] <= 0x7e)) ++j;
      i = j;
      continue;
    }
    out += text[i];
  }
  return out;
}

RunResult RunShell(const std::string& command, const std::string& cwd) {
  return spawnAndWait({"bash", "-c", command}, EnvironmentWith({}), cwd, "");
}

}  // namespace velum::testing
