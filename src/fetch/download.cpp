#include "fetch/download.h"

#include <cstdlib>

#include "base/paths.h"
#include "base/text.h"
#include "console/printers.h"
#include "fetch/git.h"
#include "fetch/resolve.h"
#include "fetch/zip.h"
#include "platform/fs.h"
#include "state/dirs.h"
#include "theme/builtin_catalog.h"
#include "theme/infer.h"

namespace velum {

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
                          const std::optional<Manifest>& manifest, const std::string& branch) {
  d("typ is %s", kind);
  if (kind == kKindLocal) {
    auto local = LoadLocalTheme(address);
    if (!local.ok()) return Errorf("couldn't use the folder %s: %w", address, local.error());
    return local;
  }
  if (!manifest) {
    if (auto known = UnsupportedThemeAt(address)) {
      return Errorf("theme %q can't be installed as a stylesheet theme: %s", known->Name(),
                    TrimSpace(known->Unsupported));
    }
  }
  if (manifest) {
    d("manifest is provided");
    d("checking if theme is in cache @ %s", manifest->DownloadedTo);
    if (IsDirectory(manifest->DownloadedTo)) {
      d("skipped downloading of %s [%s#%s]", address, manifest->Name(),
        manifest->CurrentVariantName);
      return *manifest;
    }
  }

  std::string area = CacheDir({".download"});
  if (Status st = MakeDirs(area, 0777); !st.ok()) {
    return Errorf("couldn't create %s: %w", area, st.error());
  }
  auto tempDir = MakeTempDir(area);
  if (!tempDir.ok()) {
    return Errorf("couldn't create a temporary directory at %s: %w", area, tempDir.error());
  }
  // Whatever happens below, the temporary folder does not outlive the call:
  // a finished download has been moved out of it.
  struct RemoveOnReturn {
    std::string path;
    ~RemoveOnReturn() { (void)RemoveAll(path); }
  } removeTemp{*tempDir};

  Result<Manifest> result = Error("unexpected URL type");
  if (kind == kKindGit) {
    result = DownloadRepository(address, *tempDir, CacheDir(), manifest, branch);
    if (!result.ok()) return Errorf("couldn't use the repository %s: %w", address, result.error());
  } else if (kind == kKindBare) {
    auto catalog = LoadFullCatalog(ConfigDir({"themes"}));
    if (!catalog.ok()) return Errorf("while : %w", catalog.error());
    auto entry = catalog->Lookup(address);
    if (!entry.ok()) return entry.error();
    if (!entry->Unsupported.empty()) {
      return Errorf("theme %q can't be installed as a stylesheet theme: %s", address,
                    TrimSpace(entry->Unsupported));
    }
    result = Download(entry->DownloadAt, kKindGit, *entry);
    if (!result.ok()) return Errorf("from catalog: %w", result.error());
  } else if (kind == kKindWebsite) {
    result = DownloadFromZip(address, *tempDir, CacheDir(), manifest);
    if (!result.ok()) return Errorf("couldn't use the zip file at %s: %w", address, result.error());
  } else {
    WriteErr("internal error: unexpected URL type\n");
    std::abort();
  }

  Manifest downloaded = std::move(result).value();
  downloaded.DownloadedTo = CacheDir({downloaded.Name(), downloaded.CurrentVariantName});
  return downloaded;
}

}  // namespace velum
