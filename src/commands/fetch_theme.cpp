#include "commands/fetch_theme.h"

#include <cerrno>
#include <optional>
#include <utility>

#include "console/printers.h"
#include "fetch/download.h"
#include "platform/fs.h"
#include "platform/signals.h"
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
  // Only the built-in entries that mention the address can be at it.
  auto catalog = LoadCatalogWith(ConfigDir({"themes"}), BuiltInEntriesAt(resolved.address));
  if (!catalog.ok()) {
    d("the catalog is not consulted for %s: %s", resolved.address, catalog.error().text());
    return std::nullopt;
  }
  auto entry = catalog->AtAddress(resolved.address, resolved.branch);
  if (!entry || !entry->second.Unsupported.empty()) return std::nullopt;
  return entry;
}

}  // namespace

namespace {

// The download of an address that no listing came before: the clone asks
// the remote alone. When it fails, the remote is listed to tell a missing
// repository (a shorthand that names none; an address that holds a zip
// archive instead) from a repository whose download failed; a remote that
// never answered, or a Ctrl-C, ends the run as during the resolution.
Result<Manifest> cloneDeciding(const std::string& themeName, ResolvedURL& resolved,
                               const std::optional<std::pair<std::string, Manifest>>& known,
                               int level, bool fresh) {
  // A failure that turns out to be the resolution's leaves the cache as a
  // failed resolution does: without a temporary area it did not have.
  const std::string area = CacheDir({".download"});
  const bool hadArea = IsDirectory(area);
  auto resolutionFailed = [&](const Error& why) {
    if (!hadArea) RemoveIfEmpty(area);
    return Errorf("while resolving name %s: %w", themeName, why);
  };
  auto manifest = known ? Download(known->second.DownloadAt, kKindGit, known->second, "", fresh)
                        : Download(resolved.address, kKindGit, std::nullopt, "", fresh);
  if (manifest.ok()) {
    lic(kBullet, level, "Downloading the theme");
    return manifest;
  }
  if (Status stop = StopRequested(); !stop.ok()) return stop.error();
  const Error& root = manifest.error().root();
  if (root.code() == ETIMEDOUT || root.code() == EINTR) {
    return resolutionFailed(Error(root.text(), root.code()));
  }
  auto listed = ListsRepository(resolved.address);
  if (!listed.ok()) return resolutionFailed(listed.error());
  if (!*listed && resolved.shorthand) {
    return resolutionFailed(Errorf("%s is not clonable. Make sure it exists", resolved.address));
  }
  lic(kBullet, level, "Downloading the theme");
  if (*listed) return manifest.error();
  resolved.kind = kKindWebsite;
  return Download(resolved.address, kKindWebsite, std::nullopt, "", fresh);
}

}  // namespace

Result<FetchedTheme> FetchTheme(const std::string& themeName, int level, bool fresh) {
  if (Status st = MakeDirs(ConfigDir({"themes"}), 0777); !st.ok()) {
    return Errorf("couldn't create data directories: %w", st.error());
  }
  lic(kBullet, level, "Resolving the theme's name");
  auto resolved = ResolveURL(themeName, /*cloneDecides=*/true);
  if (!resolved.ok()) return Errorf("while resolving name %s: %w", themeName, resolved.error());
  auto known = catalogEntryAt(*resolved);
  if (known) {
    lic(kBullet, level, "The catalog knows %s as [bold]%s[reset]: its settings apply",
        resolved->address, known->first);
  }
  if (resolved->unlisted) {
    auto manifest = cloneDeciding(themeName, *resolved, known, level, fresh);
    if (!manifest.ok()) return manifest.error();
    if (!manifest->Inferred.empty()) lic(kBullet, level, "%s", manifest->Inferred);
    resolved->unlisted = false;
    return FetchedTheme{std::move(*resolved), std::move(*manifest)};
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
