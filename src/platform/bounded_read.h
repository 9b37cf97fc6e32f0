// Reading a file that comes from outside (a theme's manifest, a catalog
// entry) without trusting what lies at its path.
#pragma once

#include <cstddef>
#include <string>

#include "base/error.h"

namespace velum {

// Reads a regular file of at most `maxBytes` bytes. Anything else (a folder,
// a device, a FIFO, a socket, a larger file) is refused without reading it;
// opening never blocks. A file too large fails with the code EFBIG.
Result<std::string> ReadRegularFile(const std::string& path, size_t maxBytes);

}  // namespace velum
