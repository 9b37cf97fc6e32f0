#include "commands/reapply.h"

#include "base/paths.h"
#include "base/program_version.h"
#include "commands/use.h"
#include "console/printers.h"
#include "firefox/profile_folders.h"
#include "firefox/profiles.h"
#include "platform/env.h"
#include "platform/fs.h"
#include "platform/signals.h"
#include "state/dirs.h"
#include "state/registry.h"

namespace velum {

namespace {

// The profile folder as an absolute path, so that the use command installs
// into the very folder that was listed.
std::string absolute(const std::string& path) {
  if (IsAbsolutePath(path)) return path;
  auto cwd = WorkingDir();
  return cwd.ok() ? JoinPaths(*cwd, path) : path;
}

}  // namespace

Status RunCommandReapply(const Options& options) {
  std::optional<std::string> profilesDir;
  if (!options.Text("--profiles-dir").empty()) profilesDir = options.Text("--profiles-dir");
  auto paths = ProfilePaths(OSName(), profilesDir);
  if (!paths.ok()) return Errorf("while getting profiles: %w", paths.error());

  auto recorded = RecordedCurrentThemes();
  if (!recorded.ok()) return recorded.error();
  const auto current = std::move(*recorded);
  if (paths->empty()) return NoProfileFound(OSName(), profilesDir);

  for (const auto& path : *paths) {
    FirefoxProfile profile = FirefoxProfileFromPath(path);
    auto found = current.find(BaseName(path));
    if (found == current.end()) {
      lic(kBullet, 0, "[yellow]Profile %s[reset][yellow] has no velum theme applied, skipping.",
          profile);
      continue;
    }
    const std::string& theme = found->second;
    lic(kBullet, 0, "Apply theme [blue][bold]%s[reset] to profile %s", theme, profile);
    Options use = ParseCommandLineOrExit(
        {"use", theme, "--profiles", absolute(path), "--skip-manifest-source"}, VersionString);
    if (Status s = RunCommandUse(use, 1); !s.ok()) return s;
    if (Status stop = StopRequested(); !stop.ok()) return stop;
  }
  return {};
}

}  // namespace velum
