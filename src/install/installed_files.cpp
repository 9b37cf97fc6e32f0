#include "install/installed_files.h"

#include <cerrno>
#include <chrono>
#include <exception>
#include <optional>
#include <string>

#include "base/fingerprint.h"
#include "base/paths.h"
#include "base/text.h"
#include "install/option_block.h"
#include "platform/fs.h"

namespace velum {

namespace {

// Larger files are told apart by their size alone.
constexpr size_t kMaxReadBytes = 64 << 20;
// No theme goes this deep or holds this many files; past them the walk stops.
constexpr int kMaxDepth = 32;
constexpr size_t kMaxFiles = 100000;

std::string stampText(const FileStamp& stamp) {
  return std::to_string(stamp.size) + " " + std::to_string(stamp.modified) + " " +
         std::to_string(stamp.changed);
}

// A regular file, by its stamp when there is one.
void fingerprintFile(const std::string& path, const std::string& relative,
                     const std::optional<FileStamp>& fileStamp, const KnownFiles& known,
                     FileScan& out);

void fingerprintEntry(const std::string& profile, const std::string& relative, int depth,
                      const KnownFiles& known, FileScan& out) {
  if (out.files.size() >= kMaxFiles) return;
  std::string path = JoinPaths(profile, relative);
  // A regular file, the most of what is found, is told by its stamp alone.
  if (std::optional<FileStamp> fileStamp = StampOfFile(path)) {
    fingerprintFile(path, relative, fileStamp, known, out);
    return;
  }
  auto kind = LstatPath(path);
  if (!kind.ok() || *kind == FileKind::Missing) return;
  if (*kind == FileKind::Directory) {
    if (depth >= kMaxDepth) return;
    auto names = ListDir(path);
    if (!names.ok()) return;
    for (const std::string& name : *names) {
      fingerprintEntry(profile, relative + "/" + name, depth + 1, known, out);
    }
    return;
  }
  if (IsSymlink(path)) {
    auto target = ReadLink(path);
    if (target.ok()) out.files[relative] = "link " + Fingerprint(*target);
    return;
  }
  if (*kind != FileKind::File) return;
  // A regular file here now, though not at the first look.
  fingerprintFile(path, relative, StampOfFile(path), known, out);
}

void fingerprintFile(const std::string& path, const std::string& relative,
                     const std::optional<FileStamp>& fileStamp, const KnownFiles& known,
                     FileScan& out) {
  // The stamp is taken before the content is read: a change made meanwhile
  // leaves a stamp that differs next time.
  std::string stamp = fileStamp ? stampText(*fileStamp) : "";
  if (!stamp.empty()) out.stamps[relative] = stamp;
  if (!stamp.empty() && known.files && known.stamps) {
    auto was = known.stamps->find(relative);
    auto print = known.files->find(relative);
    if (was != known.stamps->end() && print != known.files->end() && was->second == stamp &&
        (known.ownScan || SettledStamp(stamp, known.stampedAt))) {
      out.files[relative] = print->second;
      return;
    }
  }
  ++out.read;
  auto content = ReadRegularFile(path, kMaxReadBytes);
  if (content.ok() && relative == "user.js") {
    // The options that `velum set` writes into user.js are velum's own
    // change, whenever it was made: they are left out (with the line feeds
    // around velum's block), so that only what someone else changed counts
    // as an edit.
    out.files[relative] = Fingerprint(std::string(TrimSpace(WithoutChosenOptions(*content))));
  } else if (content.ok()) {
    out.files[relative] = Fingerprint(*content);
  } else if (content.error().code() == EFBIG) {
    out.files[relative] = "large";
  }
}

}  // namespace

std::string StampText(const std::string& path) {
  auto stamp = StampOfFile(path);
  if (!stamp) return "";
  return stampText(*stamp);
}

bool SettledStamp(const std::string& stamp, int64_t stampedAt) {
  std::vector<std::string> parts = Split(stamp, " ");
  if (parts.size() != 3 || stampedAt <= 0) return false;
  try {
    for (size_t i = 1; i < 3; ++i) {
      if (std::stoll(parts[i]) > stampedAt - kSettledNanos) return false;
    }
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

FileScan ScanInstalledFiles(const std::string& profilePath, const KnownFiles& known) {
  FileScan out;
  out.stampedAt = std::chrono::duration_cast<std::chrono::nanoseconds>(
                      std::chrono::system_clock::now().time_since_epoch())
                      .count();
  fingerprintEntry(profilePath, "chrome", 0, known, out);
  fingerprintEntry(profilePath, "user.js", 0, known, out);
  return out;
}

std::map<std::string, std::string> FingerprintInstalledFiles(const std::string& profilePath) {
  return ScanInstalledFiles(profilePath).files;
}

std::vector<std::string> ChangedFiles(const std::map<std::string, std::string>& installed,
                                      const std::map<std::string, std::string>& now) {
  std::vector<std::string> changed;
  auto a = installed.begin();
  auto b = now.begin();
  while (a != installed.end() || b != now.end()) {
    if (b == now.end() || (a != installed.end() && a->first < b->first)) {
      changed.push_back((a++)->first);
    } else if (a == installed.end() || b->first < a->first) {
      changed.push_back((b++)->first);
    } else {
      if (a->second != b->second) changed.push_back(a->first);
      ++a;
      ++b;
    }
  }
  return changed;
}

}  // namespace velum
