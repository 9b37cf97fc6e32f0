// Keeping one backup generation of a profile file or folder.
#pragma once

#include <string>

#include "base/error.h"

namespace velum {

// Moves `path` to `backup` when `path` exists, first removing whatever was at
// `backup` (a file or a whole folder). A missing `path` leaves `backup`
// untouched.
Status RenameIfExists(const std::string& path, const std::string& backup);

}  // namespace velum
