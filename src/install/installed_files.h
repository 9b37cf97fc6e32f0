// The files velum leaves in a profile (everything below chrome/, and
// user.js) with a fingerprint of each, so that a later look can tell whether
// they are still the ones it installed.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace velum {

// Profile-relative path -> fingerprint. A symbolic link is fingerprinted by
// its target, a file too large to read by its size; what cannot be read at
// all counts as absent.
std::map<std::string, std::string> FingerprintInstalledFiles(const std::string& profilePath);

// What an earlier scan found: fingerprints, and beside them each file's
// stamp ("SIZE MODIFIED CHANGED": size, time of the last change of content
// and of the last change of status, in nanoseconds; see platform/fs.h) and
// when the scan began.
struct KnownFiles {
  const std::map<std::string, std::string>* files = nullptr;
  const std::map<std::string, std::string>* stamps = nullptr;
  int64_t stampedAt = 0;  // nanoseconds since 1970
  // The stamps were taken by this run of files that nothing but this run
  // has written since: an equal stamp keeps the fingerprint, settled or not.
  bool ownScan = false;
};

struct FileScan {
  std::map<std::string, std::string> files;   // as FingerprintInstalledFiles
  std::map<std::string, std::string> stamps;  // of the regular files
  int64_t stampedAt = 0;                      // when the scan began
  size_t read = 0;                            // how many files were read
};

// A file whose stamp has this age, or more, when it is recorded is settled:
// an edit made after the recording gives it a newer stamp, even where the
// file system keeps times in steps of two seconds.
constexpr int64_t kSettledNanos = 2'000'000'000;

// FingerprintInstalledFiles, reading only what may have changed: a regular
// file whose size and both times equal those `known` recorded, and whose
// times were settled when they were recorded, keeps its recorded
// fingerprint unread; every other file is read. (What this cannot see: an
// edit that keeps the size and puts back the time of content, on a system
// that keeps no time of status change, or whose clock is set back.)
FileScan ScanInstalledFiles(const std::string& profilePath, const KnownFiles& known = {});

// The stamp text of a file, empty for what is not a regular file.
std::string StampText(const std::string& path);
// Whether a recorded stamp text was settled when it was taken at `stampedAt`.
bool SettledStamp(const std::string& stamp, int64_t stampedAt);

// The paths whose fingerprint differs between the two, or that only one of
// them holds, in order.
std::vector<std::string> ChangedFiles(const std::map<std::string, std::string>& installed,
                                      const std::map<std::string, std::string>& now);

}  // namespace velum
