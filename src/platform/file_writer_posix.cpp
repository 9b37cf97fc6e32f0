#include "platform/file_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace velum {

Result<FileWriter> FileWriter::Create(const std::string& path, FileMode mode) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY,
                static_cast<mode_t>(mode));
  if (fd < 0) return SystemError("open", path, errno);
  return FileWriter(fd, path);
}

FileWriter::~FileWriter() {
  if (fd_ >= 0) close(static_cast<int>(fd_));
}

Status FileWriter::Write(std::string_view data) {
  if (fd_ < 0) return SystemError("write", path_, EBADF);
  while (!data.empty()) {
    ssize_t n = write(static_cast<int>(fd_), data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return SystemError("write", path_, errno);
    }
    data.remove_prefix(static_cast<size_t>(n));
  }
  return {};
}

Status FileWriter::Close() {
  if (fd_ < 0) return {};
  int fd = static_cast<int>(fd_);
  fd_ = -1;
  if (close(fd) != 0) return SystemError("close", path_, errno);
  return {};
}

}  // namespace velum
