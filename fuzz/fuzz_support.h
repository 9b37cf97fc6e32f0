// Shared bits of the fuzz targets: a scratch folder that lives as long as the
// process, and quiet standard output.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <string>

namespace velum::fuzz {

inline const std::string& ScratchDir() {
  static const std::string dir = [] {
    char tmpl[] = "/tmp/velum-fuzz-XXXXXX";
    return std::string(mkdtemp(tmpl));
  }();
  return dir;
}

inline std::string Text(const uint8_t* data, size_t size) {
  return std::string(reinterpret_cast<const char*>(data), size);
}

}  // namespace velum::fuzz
