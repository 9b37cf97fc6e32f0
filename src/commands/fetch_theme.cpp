#include "commands/fetch_theme.h"

#include <optional>
#include <utility>

#include "console/printers.h"
#include "fetch/download.h"
#include "platform/fs.h"
#include "state/dirs.h"
#include "theme/builtin_catalog.h"

namespace velum {

namespace {

// The catalog entry for a theme named by its repository's address: such an
// address installs as the entry's name does, with the entry's default
// variant and its other settings. An entry that can't be installed is left
// to the download, which refuses it; a catalog that can't be read leaves the
// address to stand alone.
std::optional<std::pair<std::string, Manifest>> catalogEntryAt(const ResolvedURL& resolved) {
  if (resolved.kind != kKindGit && resolved.kind != kKindWebsite) return std::nullopt;
  auto catalog = LoadFullCatalog(ConfigDir({"themes"}));
  if (!catalog.ok()) {
    d("the catalog is not consulted for %s: %s", resolved.address, catalog.error().text());
    return std::nullopt;
  }
  auto entry = catalog->AtAddress(resolved.address, resolved.branch);
  if (!entry || !entry->second.Unsupported.empty()) return std::nullopt;
  return entry;
}

}  // namespace

Result<FetchedTheme> FetchTheme(const std::string& themeName, int level, bool fresh) {
  if (Status st = MakeDirs(ConfigDir({"themes"}), 0777); !st.ok()) {
    return Errorf("couldn't create data directories: %w", st.error());
  }
  lic(kBullet, level, "Resolving the theme's name");
  auto resolved = ResolveURL(themeName);
  if (!resolved.ok()) return Errorf("while resolving name %s: %w", themeName, resolved.error());
  auto known = catalogEntryAt(*resolved);
  if (known) {
    lic(kBullet, level, "The catalog knows %s as [bold]%s[reset]: its settings apply",
        resolved->address, known->first);
  }
  lic(kBullet, level, "Downloading the theme");
  auto manifest =
      known ? Download(known->second.DownloadAt, kKindGit, known->second, "", fresh)
            : Download(resolved->address, resolved->kind, std::nullopt, resolved->branch, fresh);
  if (!manifest.ok()) return manifest.error();
  if (!manifest->Inferred.empty()) lic(kBullet, level, "%s", manifest->Inferred);
  return FetchedTheme{std::move(*resolved), std::move(*manifest)};
}

}  // namespace velum
