#include "fetch/cache_move.h"

#include "base/paths.h"
#include "console/printers.h"
#include "platform/fs.h"

namespace velum {

namespace {

bool occupied(const std::string& path) {
  auto kind = LstatPath(path);
  return !kind.ok() || *kind != FileKind::Missing;
}

}  // namespace

Status MoveIntoCache(const std::string& from, const std::string& root,
                     const std::string& cacheDir) {
  Status moved = RenameNoReplace(from, root);
  if (moved.ok() || !occupied(root)) return moved;

  d("replacing the earlier download at %s", root);
  std::string area = JoinPaths(cacheDir, ".download");
  if (Status st = MakeDirs(area, 0777); !st.ok()) return st;
  auto aside = MakeTempDir(area);
  if (!aside.ok()) return aside.error();
  std::string old = JoinPaths(*aside, "old");
  if (Status st = RenamePath(root, old); !st.ok()) {
    (void)RemoveAll(*aside);
    return st;
  }
  moved = RenameNoReplace(from, root);
  if (!moved.ok()) {
    if (RenamePath(old, root).ok()) (void)RemoveAll(*aside);
    return moved;
  }
  if (Status st = RemoveAll(*aside); !st.ok()) {
    d("couldn't remove the earlier download at %s: %s", *aside, st.error().text());
  }
  return {};
}

}  // namespace velum
