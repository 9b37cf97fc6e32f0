#include "fetch/cache_move.h"

#include "base/paths.h"
#include "console/printers.h"
#include "fetch/origin.h"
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
  if (moved.ok()) MoveOriginRecord(from, root);
  if (moved.ok() || !occupied(root)) return moved;

  d("replacing the earlier download at %s", root);
  // A theme from another address takes this place: never silently.
  std::string before = OriginOf(root);
  std::string now = OriginOf(from);
  if (before != now) {
    warn("Replacing the cached theme at %s, downloaded from %s, with the one from %s.", root,
         before.empty() ? "an unknown address" : before, now.empty() ? "an unknown address" : now);
  }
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
  MoveOriginRecord(from, root);
  if (Status st = RemoveAll(*aside); !st.ok()) {
    d("couldn't remove the earlier download at %s: %s", *aside, st.error().text());
  }
  return {};
}

Status PlaceInCache(const std::string& from, const std::string& root,
                    const std::string& cacheDir) {
  if (Status st = MakeDirs(DirName(root), 0700); !st.ok()) {
    return Errorf("while creating final cache location: %w", st.error());
  }
  if (Status st = MoveIntoCache(from, root, cacheDir); !st.ok()) {
    return Errorf("while moving from temporary downloads %q to final cache location %q: %w", from,
                  root, st.error());
  }
  return {};
}

}  // namespace velum
