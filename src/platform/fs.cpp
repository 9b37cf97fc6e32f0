// What every system's file-system layer does the same way.
#include "platform/fs.h"

#include <cctype>
#include <cstring>

namespace velum {

std::string SystemReason(int err) {
  std::string reason = std::strerror(err);
  // tolower is only defined for unsigned char values, so a negative char is converted first.
  if (!reason.empty())
    reason[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(reason[0])));
  return reason;
}

Error SystemError(std::string_view op, const std::string& path, int err) {
  return Error(std::string(op) + " " + path + ": " + SystemReason(err), err);
}

// A failed lookup counts as no folder.
bool IsDirectory(const std::string& path) {
  auto k = StatPath(path);
  return k.ok() && *k == FileKind::Directory;
}

Result<std::string> ReadFile(const std::string& path) {
  return ReadRegularFile(path, std::string().max_size());
}

// The source is read whole before `to` is opened, so an unreadable source leaves the target
// untouched.
Status CopyFile(const std::string& from, const std::string& to, FileMode mode) {
  auto data = ReadFile(from);
  if (!data.ok()) return data.error();
  return WriteFile(to, *data, mode);
}

}  // namespace velum
