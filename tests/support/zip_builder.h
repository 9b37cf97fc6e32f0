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
};

// A zip archive (stored, not compressed) holding the entries in order, with
// Unix attributes.
std::string BuildZip(const std::vector<ZipEntry>& entries);

}  // namespace velum::testing
