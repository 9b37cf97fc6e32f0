// A file of velum's own that cannot be read (damaged by a crash of another
// program, a hand edit or a failing disk) is moved out of the way rather
// than deleted, so that what it still holds can be looked at, and so that it
// never stops velum from undoing its changes.
#pragma once

#include <string>

#include "base/error.h"

namespace velum {

// Renames the file to NAME.damaged.EXT beside it (NAME.damaged-2.EXT and on
// when that is taken; an earlier one is never replaced) and returns the new
// path.
Result<std::string> SetAsideDamaged(const std::string& path);

}  // namespace velum
