#include "fetch/clone_record.h"

#include <set>

#include "base/paths.h"
#include "base/text.h"
#include "console/printers.h"
#include "platform/fs.h"
#include "theme/infer.h"
#include "theme/manifest_load.h"

namespace velum {

namespace {

constexpr const char* kRecordFolder = ".git";
constexpr const char* kRecordName = "velum-origin";
constexpr const char* kCommitName = "velum-commit";
constexpr size_t kMaxCommitRecord = 4096;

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

// Whether every reference the record holds is where the listing says, the
// remote's HEAD among them: a record of what a clone got holds only the
// references it fetched, and references added since change nothing fetched.
bool stillListed(const std::string& recorded, const std::string& listing) {
  std::set<std::string> now;
  for (std::string& line : Split(listing, "\n")) {
    if (!line.empty()) now.insert(std::move(line));
  }
  bool head = false;
  for (const std::string& line : Split(recorded, "\n")) {
    if (line.empty()) continue;
    if (!now.contains(line)) return false;
    if (line.ends_with("\tHEAD")) head = true;
  }
  return head;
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

Status WriteFetchedCommit(const std::string& folder, const FetchedCommit& fetched) {
  if (Status st = MakeDirs(JoinPaths(folder, kRecordFolder), 0700); !st.ok()) return st;
  return WriteFile(JoinPaths(folder, kRecordFolder, kCommitName),
                   fetched.commit + "\n" + fetched.branch + "\n", 0600);
}

std::optional<FetchedCommit> ReadFetchedCommit(const std::string& folder) {
  auto text = ReadRegularFile(JoinPaths(folder, kRecordFolder, kCommitName), kMaxCommitRecord);
  if (!text.ok()) return std::nullopt;
  size_t line = text->find('\n');
  if (line == std::string::npos) return std::nullopt;
  FetchedCommit fetched{.commit = text->substr(0, line)};
  size_t end = text->find('\n', line + 1);
  if (end != std::string::npos) fetched.branch = text->substr(line + 1, end - line - 1);
  return fetched;
}

bool HoldsRecordOnly(const std::string& folder) {
  const std::string git = JoinPaths(folder, kRecordFolder);
  if (!IsDirectory(git)) return false;
  return fileMissing(JoinPaths(git, "HEAD")) && !fileMissing(JoinPaths(git, kRecordName));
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
  if (earlier.empty() || !stillListed(recordedListing(earlier), listing)) return std::nullopt;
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
