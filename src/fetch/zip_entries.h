// Reading a few small entries of a zip archive into memory, such as the
// default preferences inside Firefox's omni.ja.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "base/error.h"

namespace velum {

// The entries whose names `wanted` accepts, by name, in full; an entry
// larger than `maxBytes` is an error.
Result<std::map<std::string, std::string>> ReadZipEntries(
    const std::string& archive, const std::function<bool(const std::string&)>& wanted,
    size_t maxBytes);

}  // namespace velum
