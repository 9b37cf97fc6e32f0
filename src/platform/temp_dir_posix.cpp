#include "platform/temp_dir.h"

#include <stdlib.h>

#include <cerrno>

#include "base/paths.h"
#include "platform/env.h"
#include "platform/fs.h"

namespace velum {

std::string SystemTempDir() {
  std::string dir = GetEnvText("TMPDIR");
  return dir.empty() ? "/tmp" : dir;
}

Result<std::string> MakeSystemTempDir(const std::string& prefix) {
  std::string path = JoinPaths(SystemTempDir(), prefix + "XXXXXX");
  if (!mkdtemp(path.data())) return SystemError("mkdirtemp", path, errno);
  auto real = RealPath(path);
  if (!real.ok()) {
    (void)RemoveAll(path);
    return real.error();
  }
  return *real;
}

}  // namespace velum
