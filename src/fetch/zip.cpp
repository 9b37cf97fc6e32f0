#include "fetch/zip.h"

#include "base/paths.h"
#include "console/printers.h"
#include "fetch/cache_move.h"
#include "fetch/http.h"
#include "fetch/progress_parse.h"
#include "fetch/transfer_watch.h"
#include "fetch/unzip.h"
#include "platform/fs.h"
#include "platform/process.h"
#include "theme/manifest_load.h"

namespace velum {

namespace {

constexpr const char* kZipType = "application/zip";

// The HTTP transfer's progress, from wget's dots and the time taken.
std::string transferText(const WgetProgressReader& reader, double seconds) {
  TransferProgress p{.phase = "downloading"};
  if (reader.total > 0) p.percent = static_cast<int>(reader.received * 100 / reader.total);
  p.amount = ByteCountText(reader.received);
  if (seconds > 0.5) {
    p.rate =
        ByteCountText(static_cast<int64_t>(static_cast<double>(reader.received) / seconds)) + "/s";
  }
  return ProgressText(p);
}

// wget's arguments: it tries once, and gives up on a server that does not
// answer or stops sending.
std::vector<std::string> wgetArgs(const std::string& address, const std::string& archive) {
  TransferLimits limits = TransferLimitsFromEnvironment();
  return {address,
          "-O",
          archive,
          "--tries=1",
          "--progress=dot",
          "--connect-timeout=" + std::to_string(limits.connect),
          "--dns-timeout=" + std::to_string(limits.connect),
          "--read-timeout=" + std::to_string(limits.stall)};
}

// Runs wget with its progress on the progress line.
ProcessResult runWget(ProcessSpec spec, const std::string& address) {
  TransferWatch watch = StartTransfer(address);
  WgetProgressReader reader;
  spec.onOutput = [&](std::string_view piece) {
    if (ReadWgetProgress(reader, piece)) {
      double seconds =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - watch.started).count();
      NoteTransfer(watch, transferText(reader, seconds));
    }
  };
  spec.onTick = [&] { return TickTransfer(watch); };
  ProcessResult r = RunProcess(spec);
  EndTransfer(watch);
  if (r.stopped) r.failure = watch.stopReason;
  return r;
}

}  // namespace

Result<Manifest> DownloadFromZip(const std::string& address, const std::string& tempDir,
                                 const std::string& cacheDir,
                                 const std::optional<Manifest>& manifest) {
  Manifest result = manifest.value_or(Manifest{});
  std::string archive = tempDir + "/theme.zip";

  auto head = HeadRequest(address);
  if (!head.ok()) return Errorf("couldn't check remote file: %w", head.error());
  if (head->statusCode >= 400) {
    return Errorf("couldn't check remote file: server returned %s", head->status);
  }
  if (head->contentType != kZipType) {
    return Errorf("expected a zip file (application/zip), got a %s", head->contentType);
  }

  ProcessSpec wget{.program = "wget", .args = wgetArgs(address, archive)};
  d("Running %s", CommandLineText(FindProgram(wget.program).value_or(wget.program), wget.args));
  ProcessResult download = runWget(wget, address);
  if (!download.ok()) {
    return Errorf("couldn't download zip file: %w: %s", download.error(), download.output);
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
