#include "fetch/zip.h"

#include "base/paths.h"
#include "console/printers.h"
#include "fetch/cache_move.h"
#include "fetch/http.h"
#include "fetch/unzip.h"
#include "platform/fs.h"
#include "theme/manifest_load.h"

namespace velum {

namespace {

constexpr const char* kZipType = "application/zip";

}  // namespace

Result<Manifest> DownloadFromZip(const std::string& address, const std::string& tempDir,
                                 const std::string& cacheDir,
                                 const std::optional<Manifest>& manifest) {
  Manifest result = manifest.value_or(Manifest{});
  std::string archive = JoinPaths(tempDir, "theme.zip");

  auto head = HeadRequest(address);
  if (!head.ok()) return Errorf("couldn't check remote file: %w", head.error());
  if (head->statusCode >= 400) {
    return Errorf("couldn't check remote file: server returned %s", head->status);
  }
  if (head->contentType != kZipType) {
    return Errorf("expected a zip file (application/zip), got a %s", head->contentType);
  }

  d("Downloading %s to %s", address, archive);
  auto download = HttpGet({.url = address, .toFile = archive});
  if (!download.ok()) return Errorf("couldn't download zip file: %w", download.error());
  if (download->statusCode >= 400) {
    return Errorf("couldn't download zip file: server returned %s", download->status);
  }

  std::string folder = DirName(archive);
  d("Unzipping %s to %s", archive, folder);
  auto paths = Unzip(archive, folder);
  if (!paths.ok()) return Errorf("while unzipping %s: %w", archive, paths.error());

  if (!manifest) {
    bool found = false;
    for (const std::string& path : *paths) {
      if (BaseName(path) != "velum.yaml") continue;
      ManifestLoad load = LoadManifest(path);
      if (load.error) return Errorf("couldn't load the manifest file: %w", *load.error);
      result = load.manifest;
      found = true;
      break;
    }
    if (!found) {
      (void)RemoveAll(tempDir);
      return Error("downloaded zip file has no manifest file (velum.yaml)");
    }
  }
  if (result.Name().empty()) return Error("manifest has no name");

  std::string root = JoinPaths(cacheDir, result.Name(), result.CurrentVariantName);
  Status moved = MakeDirs(DirName(root), 0700);
  if (moved.ok()) moved = MoveIntoCache(tempDir, root, cacheDir);
  if (!moved.ok()) return Errorf("could not move %s to %s: %w", tempDir, root, moved.error());
  return result;
}

}  // namespace velum
