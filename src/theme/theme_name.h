// Theme and variant names become folder names in the cache: each must be
// one harmless path component.
#pragma once

#include <string_view>

namespace velum {

// Not empty, not "." or "..", no "/" or "\", no control characters (as
// VisibleText sees them), not starting with "-" or ".".
bool IsSafeName(std::string_view name);

// A relative folder path of safe names joined by "/" (so no "..", no
// absolute path, no empty step): the name of a variant inferred from a
// theme's folders.
bool IsSafeNamePath(std::string_view name);

}  // namespace velum
