#include "platform/env.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace velum {

std::optional<std::string> GetEnv(const std::string& name) {
  const char* v = std::getenv(name.c_str());
  if (!v) return std::nullopt;
  return std::string(v);
}

std::string GetEnvText(const std::string& name) {
  return GetEnv(name).value_or("");
}

std::string HomeDir() {
  return GetEnvText("HOME");
}

Result<std::string> LoginName() {
  struct passwd* pw = getpwuid(geteuid());
  if (!pw || !pw->pw_name) {
    return Error(std::string("user: unknown userid ") + std::to_string(geteuid()));
  }
  return std::string(pw->pw_name);
}

char PathListSeparator() {
  return ':';
}

std::string OSName() {
#if defined(__APPLE__)
  return "macos";
#else
  return "linux";
#endif
}

Result<std::string> WorkingDir() {
  std::vector<char> buf(4096);
  while (!getcwd(buf.data(), buf.size())) {
    if (errno != ERANGE) return Error(std::string("getwd: ") + std::strerror(errno), errno);
    buf.resize(buf.size() * 2);
  }
  return std::string(buf.data());
}

}  // namespace velum
