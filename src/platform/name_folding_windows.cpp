#include "platform/name_folding.h"

#include <windows.h>

#include "base/paths.h"
#include "platform/wide.h"

namespace velum {

namespace {

bool isSeparator(char c) {
  return c == '\\' || c == '/';
}

// Past the next element (and the separator after it) from `at`.
size_t skipElement(const std::string& path, size_t at) {
  while (at < path.size() && !isSeparator(path[at])) ++at;
  return at < path.size() ? at + 1 : at;
}

bool isDrive(const std::string& path, size_t at) {
  return path.size() >= at + 2 && path[at + 1] == ':' &&
         ((path[at] >= 'A' && path[at] <= 'Z') || (path[at] >= 'a' && path[at] <= 'z'));
}

// The length of the path's root: a drive, a share, a \\?\ or \\.\ prefix
// with what it names, a lone separator; 0 for a relative path.
size_t rootLength(const std::string& path) {
  auto sep = [&](size_t at) { return at < path.size() && isSeparator(path[at]); };
  if (sep(0) && sep(1) && path.size() >= 4 && (path[2] == '?' || path[2] == '.') && sep(3)) {
    if (path.compare(4, 4, "UNC\\") == 0) return skipElement(path, skipElement(path, 8));
    if (isDrive(path, 4)) return sep(6) ? 7 : 6;
    return skipElement(path, 4);
  }
  if (sep(0) && sep(1)) return skipElement(path, skipElement(path, 2));
  if (isDrive(path, 0)) return sep(2) ? 3 : 2;
  return sep(0) ? 1 : 0;
}

// The name the folder holding `path` gives its last element, or "".
std::string nameOnDisk(const std::string& path) {
  WIN32_FIND_DATAW found;
  HANDLE h = FindFirstFileW(WidePath(path).c_str(), &found);
  if (h == INVALID_HANDLE_VALUE) return "";
  FindClose(h);
  return Narrow(found.cFileName);
}

}  // namespace

bool FileNamesFold() {
  return true;
}

std::string SpellingOnDisk(const std::string& path) {
  if (path.empty()) return path;
  std::string cleaned = CleanPath(path);
  size_t at = rootLength(cleaned);
  std::string out = cleaned.substr(0, at);
  bool searching = true;
  while (at < cleaned.size()) {
    size_t end = at;
    while (end < cleaned.size() && !isSeparator(cleaned[end])) ++end;
    std::string element = cleaned.substr(at, end - at);
    // Wildcards would make the search match other names.
    if (element == "." || element == ".." || element.find_first_of("*?") != std::string::npos) {
      searching = searching && (element == "." || element == "..");
    } else if (searching) {
      std::string spelled = nameOnDisk(out + element);
      if (spelled.empty()) {
        searching = false;
      } else {
        element = spelled;
      }
    }
    out += element;
    if (end < cleaned.size()) out += '\\';
    at = end + 1;
  }
  return out;
}

}  // namespace velum
