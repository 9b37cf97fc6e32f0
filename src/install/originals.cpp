#include "install/originals.h"

#include "base/paths.h"
#include "install/backup.h"
#include "install/staging.h"
#include "platform/fs.h"

namespace velum {

namespace {

constexpr const char* kSuffix = ".before-velum";

bool exists(const std::string& path) {
  auto kind = LstatPath(path);
  return !kind.ok() || *kind != FileKind::Missing;
}

// Copies profile/name to profile/name.before-velum; false when there was
// nothing to keep or a copy is kept already.
Result<bool> keep(const std::string& profilePath, const std::string& name) {
  std::string live = JoinPaths(profilePath, name);
  std::string kept = live + kSuffix;
  if (!exists(live) || exists(kept)) return false;
  auto temporary = MakeProfileTemporary(profilePath);
  if (!temporary.ok()) return temporary.error();
  std::string copy = JoinPaths(*temporary, name);
  Status s = CopyTree(live, copy);
  if (s.ok()) s = RenameNoReplace(copy, kept);
  (void)RemoveAll(*temporary);
  if (!s.ok()) return Errorf("while keeping the original %s: %w", name, s.error());
  return true;
}

Status putBack(const std::string& profilePath, const std::string& name) {
  std::string live = JoinPaths(profilePath, name);
  if (Status s = RenameIfExists(live, live + ".bak"); !s.ok()) {
    return Errorf("while backing up %s: %w", live, s.error());
  }
  if (!exists(live + kSuffix)) return {};
  if (Status s = RenameNoReplace(live + kSuffix, live); !s.ok()) {
    return Errorf("while putting back the original %s: %w", name, s.error());
  }
  return {};
}

}  // namespace

Result<KeptOriginals> KeepOriginals(const std::string& profilePath) {
  KeptOriginals kept;
  auto chrome = keep(profilePath, "chrome");
  if (!chrome.ok()) return chrome.error();
  kept.chrome = *chrome;
  auto userJS = keep(profilePath, "user.js");
  if (!userJS.ok()) {
    (void)DropKeptOriginals(profilePath, kept);
    return userJS.error();
  }
  kept.userJS = *userJS;
  return kept;
}

Status DropKeptOriginals(const std::string& profilePath, const KeptOriginals& kept) {
  Status first;
  if (kept.chrome) first = RemoveAll(JoinPaths(profilePath, std::string("chrome") + kSuffix));
  if (kept.userJS) {
    Status s = RemoveAll(JoinPaths(profilePath, std::string("user.js") + kSuffix));
    if (first.ok()) first = s;
  }
  return first;
}

bool HasKeptOriginals(const std::string& profilePath) {
  return exists(JoinPaths(profilePath, std::string("chrome") + kSuffix)) ||
         exists(JoinPaths(profilePath, std::string("user.js") + kSuffix));
}

Status PutOriginalsBack(const std::string& profilePath) {
  if (Status s = putBack(profilePath, "chrome"); !s.ok()) return s;
  return putBack(profilePath, "user.js");
}

}  // namespace velum
