#include "install/installed_options.h"

#include <algorithm>
#include <optional>
#include <set>

#include "base/paths.h"
#include "platform/fs.h"
#include "theme/pref_notes.h"
#include "theme/pref_scan.h"

namespace velum {

namespace {

// A theme's stylesheets are large (Lepton's main one is 1.7 MB) but never
// this large.
constexpr size_t kMaxStylesheetBytes = 64 * 1024 * 1024;
constexpr size_t kMaxUserJSBytes = 16 * 1024 * 1024;

// The file an @import address names, when it is a relative path to a file
// inside the chrome folder.
std::optional<std::string> importedFile(const std::string& chrome, const std::string& from,
                                        const std::string& address) {
  if (address.empty() || address.find(':') != std::string::npos || IsAbsolutePath(address)) {
    return std::nullopt;
  }
  std::string path = address.substr(0, address.find_first_of("?#"));
  std::string target = CleanPath(JoinPaths(DirName(from), path));
  if (!IsInsidePath(target, chrome)) return std::nullopt;
  return target;
}

}  // namespace

Result<InstalledOptions> ReadInstalledOptions(const std::string& profilePath) {
  InstalledOptions installed;
  const std::string chrome = CleanPath(JoinPaths(profilePath, "chrome"));
  StylesheetScan scan;
  std::set<std::string> seen;
  std::vector<std::string> pending = {JoinPaths(chrome, "userChrome.css"),
                                      JoinPaths(chrome, "userContent.css")};
  // Depth first, in the order the imports are written.
  std::reverse(pending.begin(), pending.end());
  while (!pending.empty()) {
    std::string path = std::move(pending.back());
    pending.pop_back();
    if (!seen.insert(path).second) continue;
    // A link may not lead out of the chrome folder.
    auto real = RealPath(path);
    if (!real.ok()) continue;
    auto realChrome = RealPath(chrome);
    if (realChrome.ok() && !IsInsidePath(*real, *realChrome)) continue;
    auto css = ReadRegularFile(path, kMaxStylesheetBytes);
    if (!css.ok()) {
      if (IsNotFound(css.error())) continue;
      return Errorf("while reading %s: %w", path, css.error());
    }
    installed.stylesheets.push_back(path);
    size_t firstImport = scan.imports.size();
    ScanStylesheet(*css, scan);
    std::vector<std::string> next;
    for (size_t i = firstImport; i < scan.imports.size(); ++i) {
      if (auto target = importedFile(chrome, path, scan.imports[i])) next.push_back(*target);
    }
    pending.insert(pending.end(), next.rbegin(), next.rend());
  }

  auto userJS = ReadRegularFile(JoinPaths(profilePath, "user.js"), kMaxUserJSBytes);
  if (userJS.ok()) {
    installed.userJS = std::move(*userJS);
  } else if (!IsNotFound(userJS.error())) {
    return Errorf("while reading the profile's user.js: %w", userJS.error());
  }
  installed.options = GatherThemeOptions(scan, ReadPrefNotes(installed.userJS));
  return installed;
}

}  // namespace velum
