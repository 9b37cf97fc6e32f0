#include "support/testing.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include "base/paths.h"
#include "platform/env.h"

namespace velum::testing {

namespace fs = std::filesystem;

namespace {

// velum's paths are UTF-8 on every system.
fs::path U8(const std::string& path) {
  return fs::path(std::u8string(path.begin(), path.end()));
}

std::string Text(const std::u8string& s) {
  return std::string(s.begin(), s.end());
}

}  // namespace

TempDir::TempDir() {
  std::random_device rd;
  const char* letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = "velum-test-";
    for (int i = 0; i < 6; ++i) name += letters[rd() % 62];
    fs::path dir = fs::temp_directory_path() / name;
    std::error_code ec;
    if (fs::create_directory(dir, ec)) {
      path_ = Text(fs::canonical(dir).u8string());
      return;
    }
  }
  throw std::runtime_error("could not make a temporary folder");
}

std::string TempDir::operator/(const std::string& rel) const {
  std::string native = rel;
  for (char& c : native) {
    if (c == '/') c = PathSeparator();
  }
  return path_ + PathSeparator() + native;
}

TempDir::~TempDir() {
  std::error_code ec;
  // Make everything writable first (git objects, read-only fixtures).
  for (auto it = fs::recursive_directory_iterator(
           U8(path_), fs::directory_options::skip_permission_denied, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (it->is_directory(ec) && !it->is_symlink(ec)) {
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
  }
  fs::remove_all(U8(path_), ec);
}

void WriteTextFile(const std::string& path, const std::string& content) {
  fs::create_directories(U8(path).parent_path());
  std::ofstream f(U8(path), std::ios::binary | std::ios::trunc);
  f << content;
}

std::string ReadTextFile(const std::string& path) {
  std::ifstream f(U8(path), std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

std::map<std::string, std::string> SnapshotTree(const std::string& root,
                                                const std::string& skipPrefix) {
  std::map<std::string, std::string> out;
  if (!fs::exists(U8(root))) return out;
  for (auto it = fs::recursive_directory_iterator(U8(root));
       it != fs::recursive_directory_iterator(); ++it) {
    // Paths below the root in one spelling, "/"-separated, whatever the system.
    std::string rel = Text(fs::relative(it->path(), U8(root)).generic_u8string());
    if (!skipPrefix.empty() && rel.starts_with(skipPrefix)) {
      it.disable_recursion_pending();
      continue;
    }
    if (it->is_symlink()) {
      out[rel] = "link:" + Text(fs::read_symlink(it->path()).u8string());
    } else if (it->is_directory()) {
      out[rel + "/"] = "";
    } else {
      out[rel] = ReadTextFile(Text(it->path().u8string()));
    }
  }
  return out;
}

bool PathExists(const std::string& path) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(U8(path), ec));
}

ScopedEnv::ScopedEnv(std::string name, const std::string& value) : name_(std::move(name)) {
  if (auto v = GetEnv(name_)) {
    had_ = true;
    old_ = *v;
  }
  SetEnvVar(name_, value);
}

ScopedEnv::~ScopedEnv() {
  if (had_) {
    SetEnvVar(name_, old_);
  } else {
    UnsetEnvVar(name_);
  }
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

std::vector<std::string> VelumEnvironment(const RunOptions& options) {
  auto extra = options.env;
  if (!options.home.empty()) extra["HOME"] = options.home;
  return EnvironmentWith(extra);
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

bool IsVelumSetting(const std::string& name) {
  return name == "DEBUG" || name == "COLORSCHEME" || name == "VIM_MODE" || name == "VIM_STYLE" ||
         name == "EDITOR" || name == "VELUM_GIT_HOST" || name == "NO_COLOR" || name == "TERM";
}

}  // namespace velum::testing
