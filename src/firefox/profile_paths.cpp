#include <re2/re2.h>

#include "base/paths.h"
#include "firefox/profiles.h"
#include "platform/fs.h"

namespace velum {

namespace {

// Firefox names profile folders with eight random characters, a dot and the
// profile's name; the match may sit anywhere in the folder name.
bool looksLikeProfileFolder(const std::string& name) {
  static const RE2 pattern(R"([a-z0-9]{8}\.\w+)");
  return RE2::PartialMatch(name, pattern);
}

}  // namespace

Result<std::vector<std::string>> ProfilePaths(const std::string& osName,
                                              const std::optional<std::string>& profilesDir) {
  std::string folder;
  if (profilesDir && !profilesDir->empty()) {
    folder = *profilesDir;
  } else {
    Result<std::string> found = DefaultProfilesDir(osName);
    if (!found.ok()) {
      return Errorf("couldn't get the profiles folder: %w. Try to use --profiles-dir",
                    found.error());
    }
    folder = *found;
  }

  Result<std::vector<std::string>> entries = ListDir(folder);
  if (!entries.ok()) return Errorf("couldn't read %s: %w", folder, entries.error());

  std::vector<std::string> paths;
  for (const std::string& name : *entries) {
    if (!looksLikeProfileFolder(name)) continue;
    std::string path = JoinPaths(folder, name);
    Result<FileKind> kind = StatPath(path);
    if (kind.ok() && *kind == FileKind::Directory) paths.push_back(path);
  }
  return paths;
}

}  // namespace velum
