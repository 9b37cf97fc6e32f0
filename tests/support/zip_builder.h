// Zip archives built in memory for tests, including malformed ones (names
// that climb out, links) that ordinary tools refuse to write.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velum::testing {

struct ZipEntry {
  std::string name;         // a name ending in "/" is a folder
  std::string data;         // for a symbolic link: its target
  uint32_t mode = 0100644;  // Unix type and permission bits (0120777 for a link)
  // Zero bytes after `data` (deflated, never held in memory whole): for
  // entries that unpack to far more than the archive holds. At most 4 GiB.
  uint64_t zeros = 0;
  // The unpacked size the headers claim, when it should be a lie.
  int64_t claimedSize = -1;
};

// A zip archive holding the entries in order, with Unix attributes: stored,
// or deflated for an entry with zeros.
std::string BuildZip(const std::vector<ZipEntry>& entries);

}  // namespace velum::testing
