#include "fetch/download.h"

#include <cstdlib>

#include "console/printers.h"
#include "fetch/git.h"
#include "fetch/origin.h"
#include "fetch/resolve.h"
#include "fetch/zip.h"
#include "platform/fs.h"
#include "state/dirs.h"
#include "theme/catalog.h"

namespace velum {

Result<Manifest> Download(const std::string& address, const std::string& kind,
                          const std::optional<Manifest>& manifest) {
  d("typ is %s", kind);
  if (manifest) {
    d("manifest is provided");
    d("checking if theme is in cache @ %s", manifest->DownloadedTo);
    if (IsDirectory(manifest->DownloadedTo)) {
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

  std::string area = CacheDir({".download"});
  if (Status st = MakeDirs(area, 0777); !st.ok()) {
    return Errorf("couldn't create %s: %w", area, st.error());
  }
  auto tempDir = MakeTempDir(area);
  if (!tempDir.ok()) {
    return Errorf("couldn't create a temporary directory at %s: %w", area, tempDir.error());
  }

  // The download's address is recorded beside its folder and moves into the
  // cache with it.
  auto recordOrigin = [&]() -> Status {
    if (Status st = RecordOrigin(*tempDir, address); !st.ok()) {
      return Errorf("couldn't record where %s comes from: %w", *tempDir, st.error());
    }
    return {};
  };
  auto dropOrigin = [&] { (void)RemoveAll(OriginRecordPath(*tempDir)); };

  Result<Manifest> result = Error("unexpected URL type");
  if (kind == kKindGit) {
    if (Status st = recordOrigin(); !st.ok()) return st.error();
    result = DownloadRepository(address, *tempDir, CacheDir(), manifest);
    if (!result.ok()) {
      dropOrigin();
      return Errorf("couldn't use the repository %s: %w", address, result.error());
    }
  } else if (kind == kKindBare) {
    auto catalog = LoadThemeCatalog(ConfigDir({"themes"}));
    if (!catalog.ok()) return Errorf("while : %w", catalog.error());
    auto entry = catalog->Lookup(address);
    if (!entry.ok()) return entry.error();
    result = Download(entry->DownloadAt, kKindGit, *entry);
    if (!result.ok()) return Errorf("from catalog: %w", result.error());
  } else if (kind == kKindWebsite) {
    if (Status st = recordOrigin(); !st.ok()) return st.error();
    result = DownloadFromZip(address, *tempDir, CacheDir(), manifest);
    if (!result.ok()) {
      dropOrigin();
      return Errorf("couldn't use the zip file at %s: %w", address, result.error());
    }
  } else {
    WriteErr("internal error: unexpected URL type\n");
    std::abort();
  }

  Manifest downloaded = std::move(result).value();
  downloaded.DownloadedTo = CacheDir({downloaded.Name(), downloaded.CurrentVariantName});
  return downloaded;
}

}  // namespace velum
