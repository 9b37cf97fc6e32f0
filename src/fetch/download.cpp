#include "fetch/download.h"

#include <cstdlib>
#include <new>

#include "base/paths.h"
#include "base/text.h"
#include "console/printers.h"
#include "fetch/git.h"
#include "fetch/origin.h"
#include "fetch/repository_archive.h"
#include "fetch/resolve.h"
#include "fetch/zip.h"
#include "platform/fs.h"
#include "platform/signals.h"
#include "state/dirs.h"
#include "theme/builtin_catalog.h"
#include "theme/infer.h"
#include "theme/manifest_load.h"

namespace velum {

namespace {

Result<Manifest> downloadByKind(const std::string& address, const std::string& kind,
                                const std::optional<Manifest>& manifest, const std::string& branch,
                                const std::string& tempDir, bool fresh);

// A download's temporary folder never outlives it: a finished download has
// moved it into the cache, an unchanged theme never used it, a failed one
// leaves nothing behind (but for DEBUG, which keeps it to look at).
void discardTemporary(const std::string& tempDir, bool failed) {
  (void)RemoveAll(OriginRecordPath(tempDir));
  if (failed && DebugEnabled()) {
    if (IsDirectory(tempDir)) d("keeping the failed download at %s", tempDir);
    return;
  }
  (void)RemoveAll(tempDir);
}

}  // namespace

Result<Manifest> LoadLocalTheme(const std::string& folder) {
  std::string path = JoinPaths(folder, "velum.yaml");
  auto kind = StatPath(path);
  Manifest m;
  if (kind.ok() && *kind == FileKind::File) {
    ManifestLoad load = LoadManifest(path);
    if (load.error) return Errorf("could not load manifest: %w", *load.error);
    m = std::move(load.manifest);
  } else {
    auto inferred = InferredManifest(folder, folder);
    if (!inferred.ok()) return inferred.error();
    m = std::move(*inferred);
  }
  m.DownloadedTo = folder;
  return m;
}

Result<Manifest> Download(const std::string& address, const std::string& kind,
                          const std::optional<Manifest>& manifest, const std::string& branch,
                          bool fresh) {
  d("typ is %s", kind);
  if (kind == kKindLocal) {
    auto local = LoadLocalTheme(address);
    if (!local.ok()) return Errorf("couldn't use the folder %s: %w", address, local.error());
    return local;
  }
  // A catalog name is refused by its own entry when that is unsupported;
  // an address is compared with the entries that are.
  if (!manifest && kind != kKindBare) {
    if (auto known = UnsupportedThemeAt(address)) {
      return Errorf("theme %q can't be installed as a stylesheet theme: %w", known->Name(),
                    Error(TrimSpace(known->Unsupported)));
    }
  }
  if (manifest) {
    d("manifest is provided");
    d("checking if theme is in cache @ %s", manifest->DownloadedTo);
    if (!fresh && IsDirectory(manifest->DownloadedTo)) {
      // Reused only for the address it came from: another theme may have
      // taken the name.
      std::string origin = OriginOf(manifest->DownloadedTo);
      if (origin == address) {
        d("skipped downloading of %s [%s#%s]", address, manifest->Name(),
          manifest->CurrentVariantName);
        return *manifest;
      }
      d("the cached %s came from %q, not %q: downloading again", manifest->DownloadedTo, origin,
        address);
    }
  }

  // A Ctrl-C ends the run only once the temporary folder is cleaned up.
  InterruptGuard interrupts;
  std::string area = CacheDir({".download"});
  if (Status st = MakeDirs(area, 0777); !st.ok()) {
    return Errorf("couldn't create %s: %w", area, st.error());
  }
  auto tempDir = MakeTempDir(area);
  if (!tempDir.ok()) {
    return Errorf("couldn't create a temporary directory at %s: %w", area, tempDir.error());
  }

  // The temporary folder goes even when memory runs out.
  Result<Manifest> result = Error("out of memory");
  try {
    result = downloadByKind(address, kind, manifest, branch, *tempDir, fresh);
  } catch (const std::bad_alloc&) {
    result = Errorf("couldn't download %s: out of memory", address);
  }
  discardTemporary(*tempDir, !result.ok() || PendingInterrupt() != 0);
  if (!result.ok()) return result.error();

  Manifest downloaded = std::move(result).value();
  downloaded.DownloadedTo = ThemeCacheDir(downloaded);
  return downloaded;
}

namespace {

Result<Manifest> downloadByKind(const std::string& address, const std::string& kind,
                                const std::optional<Manifest>& manifest, const std::string& branch,
                                const std::string& tempDir, bool fresh) {
  Result<Manifest> result = Error("unexpected URL type");
  // The download's address is recorded beside its folder and moves into the
  // cache with it.
  if (kind == kKindGit || kind == kKindWebsite) {
    if (Status st = RecordOrigin(tempDir, address); !st.ok()) {
      return Errorf("couldn't record where %s comes from: %w", tempDir, st.error());
    }
  }
  if (kind == kKindGit) {
    result = GitAvailable()
                 ? DownloadRepository(address, tempDir, CacheDir(), manifest, branch)
                 : DownloadRepositoryArchive(address, tempDir, CacheDir(), manifest, branch);
    if (!result.ok()) return Errorf("couldn't use the repository %s: %w", address, result.error());
  } else if (kind == kKindBare) {
    auto catalog = LoadThemeCatalog(ConfigDir({"themes"}));
    if (!catalog.ok()) return Errorf("while : %w", catalog.error());
    auto entry = LookupWithBuiltIns(std::move(*catalog), address);
    if (!entry.ok()) return entry.error();
    if (!entry->Unsupported.empty()) {
      return Errorf("theme %q can't be installed as a stylesheet theme: %w", address,
                    Error(TrimSpace(entry->Unsupported)));
    }
    result = Download(entry->DownloadAt, kKindGit, *entry, "", fresh);
    if (!result.ok()) return Errorf("from catalog: %w", result.error());
  } else if (kind == kKindWebsite) {
    result = DownloadFromZip(address, tempDir, CacheDir(), manifest);
    if (!result.ok()) return Errorf("couldn't use the zip file at %s: %w", address, result.error());
  } else {
    WriteErr("internal error: unexpected URL type\n");
    std::abort();
  }
  return result;
}

}  // namespace

}  // namespace velum
