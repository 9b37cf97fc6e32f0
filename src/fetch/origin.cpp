#include "fetch/origin.h"

#include "base/paths.h"
#include "base/text.h"
#include "platform/fs.h"

namespace velum {

namespace {

// Records and Git configurations are small; anything larger is not one.
constexpr size_t kMaxRecordBytes = 64 << 10;

// The url of [remote "origin"] in a clone's .git/config.
std::string cloneRemote(const std::string& folder) {
  auto config = ReadRegularFile(JoinPaths(folder, ".git", "config"), kMaxRecordBytes);
  if (!config.ok()) return "";
  bool inOrigin = false;
  for (const std::string& raw : Split(*config, "\n")) {
    std::string line = TrimSpace(raw);
    if (line.starts_with("[")) {
      inOrigin = line == "[remote \"origin\"]";
      continue;
    }
    if (!inOrigin) continue;
    size_t eq = line.find('=');
    if (eq == std::string::npos || TrimSpace(line.substr(0, eq)) != "url") continue;
    return TrimSpace(line.substr(eq + 1));
  }
  return "";
}

}  // namespace

std::string OriginRecordPath(const std::string& folder) {
  return JoinPaths(DirName(folder), "." + BaseName(folder) + ".origin");
}

Status RecordOrigin(const std::string& folder, const std::string& address) {
  return WriteFile(OriginRecordPath(folder), address + "\n", 0600);
}

std::string OriginOf(const std::string& folder) {
  auto record = ReadRegularFile(OriginRecordPath(folder), kMaxRecordBytes);
  if (record.ok()) {
    std::string address = *record;
    if (!address.empty() && address.back() == '\n') address.pop_back();
    return address;
  }
  return cloneRemote(folder);
}

void MoveOriginRecord(const std::string& from, const std::string& to) {
  std::string source = OriginRecordPath(from);
  auto kind = LstatPath(source);
  if (!kind.ok() || *kind == FileKind::Missing) {
    (void)RemoveAll(OriginRecordPath(to));
    return;
  }
  (void)RenamePath(source, OriginRecordPath(to));
}

}  // namespace velum
