#include "platform/own_program.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#if defined(__APPLE__)
#include <mach-o/dyld.h>
#endif

#include "platform/fs.h"

namespace velum {

Result<std::string> OwnExecutablePath() {
#if defined(__APPLE__)
  uint32_t size = 0;
  _NSGetExecutablePath(nullptr, &size);
  std::vector<char> buffer(size + 1);
  if (_NSGetExecutablePath(buffer.data(), &size) != 0) {
    return Error("couldn't find velum's own executable");
  }
  return RealPath(buffer.data());
#else
  return RealPath("/proc/self/exe");
#endif
}

Status AppendOutputTo(const std::string& path) {
  int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return SystemError("open", path, errno);
  std::fflush(stdout);
  std::fflush(stderr);
  if (dup2(fd, 1) < 0 || dup2(fd, 2) < 0) {
    int err = errno;
    close(fd);
    return SystemError("dup2", path, err);
  }
  close(fd);
  return {};
}

}  // namespace velum
