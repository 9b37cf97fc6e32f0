#include "theme/theme_name.h"

#include "base/visible.h"

namespace velum {

bool IsSafeName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  if (name.front() == '-' || name.front() == '.') return false;
  if (name.find_first_of("/\\") != std::string_view::npos) return false;
  // Tabs count too: VisibleText turns them into spaces.
  return IsVisibleText(name);
}

bool IsSafeNamePath(std::string_view name) {
  while (true) {
    size_t slash = name.find('/');
    if (!IsSafeName(name.substr(0, slash))) return false;
    if (slash == std::string_view::npos) return true;
    name.remove_prefix(slash + 1);
  }
}

}  // namespace velum
