// Unpacking a zip archive into a folder.
#pragma once

#include <string>
#include <vector>

#include "base/error.h"

namespace velum {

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
Result<std::vector<std::string>> Unzip(const std::string& archive, const std::string& destination);

}  // namespace velum
