// Unpacking a zip archive into a folder.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "base/error.h"

namespace velum {

// The most an archive may unpack to: entries, bytes of one entry, bytes in
// all. The same bounds as for a theme's assets.
struct UnzipLimits {
  size_t entries = 100000;
  size_t entryBytes = size_t{256} << 20;
  size_t totalBytes = size_t{1} << 30;
};

// Unpacks every entry of the archive, in archive order, into `destination`
// and returns the destination paths (folders included) in that order.
//
// An entry whose name is absolute, has a ".." element, or otherwise lands
// outside the destination folder stops the unpacking with "PATH: illegal
// file path"; entries unpacked before it stay. Folders are created with mode
// 0777; files get the permission bits recorded in the archive (masked to
// 0777; 0666 when the archive records none). A symbolic-link entry is never
// made into a link: it is written as a regular file holding the link's
// target text.
//
// Entries are streamed to disk, never held whole in memory. An archive with
// more entries than `limits` allows is refused before anything is unpacked;
// an entry or a total larger than allowed (as declared, or as actually
// unpacked) stops the unpacking with an error. Memory that can't be had is an
// error too, never the end of the program.
Result<std::vector<std::string>> Unzip(const std::string& archive, const std::string& destination,
                                       const UnzipLimits& limits = {});

}  // namespace velum
