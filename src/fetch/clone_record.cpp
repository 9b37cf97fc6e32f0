#include "fetch/clone_record.h"

#include "base/paths.h"
#include "console/printers.h"
#include "platform/fs.h"
#include "theme/infer.h"
#include "theme/manifest_load.h"

namespace velum {

namespace {

constexpr const char* kRecordFolder = ".git";
constexpr const char* kRecordName = "velum-origin";
constexpr const char* kCommitName = "velum-commit";

std::string recordPath(const std::string& root) {
  return JoinPaths(root, kRecordFolder, kRecordName);
}

// The listing recorded for a cached theme.
std::string recordedListing(const std::string& root) {
  auto record = ReadFile(recordPath(root));
  if (!record.ok()) return "";
  size_t line = record->find('\n');
  return line == std::string::npos ? std::string() : record->substr(line + 1);
}

bool fileMissing(const std::string& path) {
  auto kind = StatPath(path);
  if (!kind.ok()) return IsNotFound(kind.error());
  return *kind == FileKind::Missing;
}

}  // namespace

Status WriteCloneRecord(const std::string& folder, const std::string& address,
                        const std::string& listing) {
  if (Status st = MakeDirs(JoinPaths(folder, kRecordFolder), 0700); !st.ok()) return st;
  return WriteFile(recordPath(folder), address + "\n" + listing, 0600);
}

Status WriteArchiveCommit(const std::string& folder, const std::string& commit,
                          const std::string& branch) {
  if (Status st = MakeDirs(JoinPaths(folder, kRecordFolder), 0700); !st.ok()) return st;
  return WriteFile(JoinPaths(folder, kRecordFolder, kCommitName), commit + "\n" + branch + "\n",
                   0600);
}

std::optional<ArchiveCommit> ReadArchiveCommit(const std::string& folder) {
  auto text = ReadFile(JoinPaths(folder, kRecordFolder, kCommitName));
  if (!text.ok()) return std::nullopt;
  size_t line = text->find('\n');
  if (line == std::string::npos || line == 0) return std::nullopt;
  ArchiveCommit found{.commit = text->substr(0, line)};
  size_t end = text->find('\n', line + 1);
  found.branch =
      text->substr(line + 1, end == std::string::npos ? std::string::npos : end - line - 1);
  return found;
}

std::string CachedCloneOf(const std::string& cacheDir, const std::string& address) {
  auto names = ListDir(cacheDir);
  if (!names.ok()) return "";
  for (const std::string& name : *names) {
    if (name.starts_with(".")) continue;
    std::string root = JoinPaths(cacheDir, name, "_");
    auto record = ReadFile(recordPath(root));
    if (record.ok() && record->substr(0, record->find('\n')) == address) return root;
  }
  return "";
}

std::optional<Manifest> UnchangedCachedTheme(const std::string& cacheDir,
                                             const std::string& address,
                                             const std::string& listing) {
  std::string earlier = CachedCloneOf(cacheDir, address);
  if (earlier.empty() || recordedListing(earlier) != listing) return std::nullopt;
  d("%s is unchanged since %s was fetched", address, earlier);
  std::string path = JoinPaths(earlier, "velum.yaml");
  Result<Manifest> cached = Error("no manifest");
  if (fileMissing(path)) {
    cached = InferredManifest(earlier, address);
  } else if (ManifestLoad load = LoadManifest(path); !load.error) {
    cached = std::move(load.manifest);
  }
  if (cached.ok() && !cached->Name().empty() && cached->DownloadedTo == earlier) {
    return std::move(cached).value();
  }
  return std::nullopt;
}

}  // namespace velum
