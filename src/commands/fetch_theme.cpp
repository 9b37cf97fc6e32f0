#include "commands/fetch_theme.h"

#include "console/printers.h"
#include "fetch/download.h"
#include "platform/fs.h"
#include "state/dirs.h"

namespace velum {

Result<FetchedTheme> FetchTheme(const std::string& themeName, int level, bool fresh) {
  if (Status st = MakeDirs(ConfigDir({"themes"}), 0777); !st.ok()) {
    return Errorf("couldn't create data directories: %w", st.error());
  }
  lic(kBullet, level, "Resolving the theme's name");
  auto resolved = ResolveURL(themeName);
  if (!resolved.ok()) return Errorf("while resolving name %s: %w", themeName, resolved.error());
  lic(kBullet, level, "Downloading the theme");
  auto manifest =
      Download(resolved->address, resolved->kind, std::nullopt, resolved->branch, fresh);
  if (!manifest.ok()) return manifest.error();
  if (!manifest->Inferred.empty()) lic(kBullet, level, "%s", manifest->Inferred);
  return FetchedTheme{std::move(*resolved), std::move(*manifest)};
}

}  // namespace velum
