#include "install/kept_edits.h"

#include <cerrno>

#include "base/paths.h"
#include "platform/fs.h"

namespace velum {

namespace {

constexpr const char* kBuildingPrefix = ".building-";
constexpr int kMaxSameSecond = 1000;

bool exists(const std::string& path) {
  auto kind = LstatPath(path);
  return kind.ok() && *kind != FileKind::Missing;
}

}  // namespace

std::string StampForFolder(const std::string& utcTimestamp) {
  std::string stamp;
  for (char c : utcTimestamp) {
    if (c != ':') stamp += c;
  }
  return stamp.empty() ? "unknown-time" : stamp;
}

Result<std::string> KeepEdits(const std::string& profilePath, const std::string& stamp) {
  const std::string root = JoinPaths(profilePath, kKeptEditsFolder);
  if (Status made = MakeDirs(root, 0700); !made.ok()) {
    return Errorf("couldn't make the folder for the changes made by hand: %w", made.error());
  }
  auto building = MakeTempDir(root);
  if (!building.ok()) {
    return Errorf("couldn't make the folder for the changes made by hand: %w", building.error());
  }
  // MakeTempDir names its folder freely: a hidden one keeps it out of the
  // listing of dated folders until it is complete.
  std::string hidden = JoinPaths(root, kBuildingPrefix + BaseName(*building));
  if (Status moved = RenamePath(*building, hidden); !moved.ok()) {
    (void)RemoveAll(*building);
    return Errorf("couldn't make the folder for the changes made by hand: %w", moved.error());
  }
  for (const char* name : {"chrome", "user.js"}) {
    const std::string from = JoinPaths(profilePath, name);
    if (!exists(from)) continue;
    if (Status copied = CopyTree(from, JoinPaths(hidden, name)); !copied.ok()) {
      (void)RemoveAll(hidden);
      return Errorf("couldn't keep the changes made by hand to %s: %w", name, copied.error());
    }
  }
  // A later keeping in the same second gets the next number: nothing kept
  // is ever replaced.
  for (int n = 1; n <= kMaxSameSecond; ++n) {
    std::string name = n == 1 ? stamp : stamp + "-" + std::to_string(n);
    std::string target = JoinPaths(root, name);
    Status placed = RenameNoReplace(hidden, target);
    if (placed.ok()) return target;
    if (placed.error().code() != EEXIST && placed.error().code() != ENOTEMPTY) {
      (void)RemoveAll(hidden);
      return Errorf("couldn't keep the changes made by hand: %w", placed.error());
    }
  }
  (void)RemoveAll(hidden);
  return Errorf("couldn't keep the changes made by hand: too many kept at %s", stamp);
}

std::vector<std::string> KeptEditFolders(const std::string& profilePath) {
  const std::string root = JoinPaths(profilePath, kKeptEditsFolder);
  std::vector<std::string> folders;
  auto names = ListDir(root);
  if (!names.ok()) return folders;
  for (const std::string& name : *names) {
    if (name.starts_with(".")) continue;
    if (IsDirectory(JoinPaths(root, name))) folders.push_back(JoinPaths(root, name));
  }
  return folders;
}

}  // namespace velum
