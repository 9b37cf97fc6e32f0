// The name a theme is shown by: the one its catalog entry gives it, else the
// last element of the address it was installed from.
#pragma once

#include <string>

#include "theme/catalog.h"

namespace velum {

// `reference` is the theme as recorded (what the user typed); `address` is
// where the installed copy came from (may be empty). A catalog entry's own
// name (`name:`, in its spelling) wins; then the entry's key; then the
// repository or archive named by the address or reference ("Firefox-UI-Fix"
// for "black7375/Firefox-UI-Fix" or its URL, without ".git" or ".zip").
std::string ThemeTitle(const std::string& reference, const std::string& address,
                       const ThemeStore* catalog);

}  // namespace velum
