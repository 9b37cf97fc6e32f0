#include "state/settings.h"

#include "platform/env.h"

namespace velum {

std::string DefaultGitHostBase() {
  std::string host = GetEnvText("VELUM_GIT_HOST");
  if (host.empty()) return "https://github.com/";
  if (host.back() != '/') host += '/';
  return host;
}

}  // namespace velum
