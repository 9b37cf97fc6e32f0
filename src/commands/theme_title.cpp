#include "commands/theme_title.h"

#include "base/text.h"

namespace velum {

namespace {

// The last non-empty element of a path or address, without a query, a
// fragment, ".git" or ".zip".
std::string lastElement(std::string text) {
  for (char cut : {'?', '#'}) {
    if (size_t at = text.find(cut); at != std::string::npos) text.resize(at);
  }
  while (!text.empty() && (text.back() == '/' || text.back() == '\\')) text.pop_back();
  size_t slash = text.find_last_of("/\\");
  std::string last = slash == std::string::npos ? text : text.substr(slash + 1);
  for (const char* suffix : {".git", ".zip"}) {
    if (last.size() > 4 && last.ends_with(suffix)) last.resize(last.size() - 4);
  }
  return last;
}

bool looksLikeAddress(const std::string& text) {
  return text.find('/') != std::string::npos || text.find('\\') != std::string::npos;
}

}  // namespace

std::string ThemeTitle(const std::string& reference, const std::string& address,
                       const ThemeStore* catalog) {
  if (catalog != nullptr && !looksLikeAddress(reference)) {
    const std::string wanted = lookupPreprocess(reference);
    for (const auto& [key, manifest] : catalog->entries) {
      if (lookupPreprocess(key) != wanted) continue;
      std::string name = TrimSpace(manifest.ExplicitName);
      return name.empty() ? key : name;
    }
  }
  if (looksLikeAddress(reference)) {
    std::string last = lastElement(reference);
    if (!last.empty()) return last;
  }
  if (!address.empty()) {
    std::string last = lastElement(address);
    if (!last.empty()) return last;
  }
  return reference;
}

}  // namespace velum
