#include "firefox/startup_cache.h"

#include "base/paths.h"
#include "firefox/profile_folders.h"
#include "platform/env.h"
#include "platform/fs.h"

namespace velum {

Result<std::string> StartupCacheFolder(const std::string& osName, const std::string& profilePath) {
  std::string profile = profilePath;
  if (!IsAbsolutePath(profile)) {
    auto cwd = WorkingDir();
    if (!cwd.ok()) return cwd.error();
    profile = JoinPaths(*cwd, profile);
  }
  profile = CleanPath(profile);
  if (auto folders = FirefoxFolders(osName); folders.ok()) {
    for (const FirefoxFolder& folder : *folders) {
      if (profile == CleanPath(folder.root) || !IsInsidePath(profile, folder.root)) continue;
      auto relative = RelativePath(folder.root, profile);
      if (relative) return JoinPaths(folder.local, *relative, "startupCache");
    }
  }
  return JoinPaths(profile, "startupCache");
}

Status ClearStartupCache(const std::string& osName, const std::string& profilePath) {
  auto folder = StartupCacheFolder(osName, profilePath);
  if (!folder.ok()) return Errorf("couldn't find the startup cache: %w", folder.error());
  if (Status s = RemoveAll(*folder); !s.ok()) {
    return Errorf("couldn't clear the startup cache %s: %w", *folder, s.error());
  }
  return {};
}

}  // namespace velum
