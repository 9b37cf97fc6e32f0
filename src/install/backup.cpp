#include "install/backup.h"

#include "platform/fs.h"

namespace velum {

Status RenameIfExists(const std::string& path, const std::string& backup) {
  auto kind = LstatPath(path);
  if (kind.ok() && *kind == FileKind::Missing) return {};
  auto old = LstatPath(backup);
  if (!old.ok() || *old != FileKind::Missing) {
    Status removed = RemoveAll(backup);
    if (!removed.ok()) return removed;
  }
  return RenamePath(path, backup);
}

}  // namespace velum
