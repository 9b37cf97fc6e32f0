#include "platform/app_paths.h"

namespace velum {

// POSIX systems keep no register of installed programs: they are looked up
// on PATH.
std::vector<std::string> RegisteredAppPaths(const std::string&) {
  return {};
}

}  // namespace velum
