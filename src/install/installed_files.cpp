#include "install/installed_files.h"

#include <cerrno>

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

void fingerprintEntry(const std::string& profile, const std::string& relative, int depth,
                      std::map<std::string, std::string>& out) {
  if (out.size() >= kMaxFiles) return;
  std::string path = JoinPaths(profile, relative);
  auto kind = LstatPath(path);
  if (!kind.ok() || *kind == FileKind::Missing) return;
  if (*kind == FileKind::Directory) {
    if (depth >= kMaxDepth) return;
    auto names = ListDir(path);
    if (!names.ok()) return;
    for (const std::string& name : *names) {
      fingerprintEntry(profile, relative + "/" + name, depth + 1, out);
    }
    return;
  }
  if (IsSymlink(path)) {
    auto target = ReadLink(path);
    if (target.ok()) out[relative] = "link " + Fingerprint(*target);
    return;
  }
  if (*kind != FileKind::File) return;
  auto content = ReadRegularFile(path, kMaxReadBytes);
  if (content.ok() && relative == "user.js") {
    // The options that `velum set` writes into user.js are velum's own
    // change, whenever it was made: they are left out (with the line feeds
    // around velum's block), so that only what someone else changed counts
    // as an edit.
    out[relative] = Fingerprint(std::string(TrimSpace(WithoutChosenOptions(*content))));
  } else if (content.ok()) {
    out[relative] = Fingerprint(*content);
  } else if (content.error().code() == EFBIG) {
    out[relative] = "large";
  }
}

}  // namespace

std::map<std::string, std::string> FingerprintInstalledFiles(const std::string& profilePath) {
  std::map<std::string, std::string> out;
  fingerprintEntry(profilePath, "chrome", 0, out);
  fingerprintEntry(profilePath, "user.js", 0, out);
  return out;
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
