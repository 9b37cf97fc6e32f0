#include "base/paths.h"

#include <vector>

#include "base/text.h"

namespace velum {

namespace {

char separatorOf(PathStyle style) {
  return style == PathStyle::Windows ? '\\' : '/';
}

bool isSep(char c, PathStyle style) {
  return c == '/' || (style == PathStyle::Windows && c == '\\');
}

bool isDriveLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

char upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Where a path's root ends, the root written the one way (drive letters in
// upper case, native separators) and whether it makes the path absolute.
struct Root {
  size_t length = 0;
  std::string text;
  bool absolute = false;
};

// The element of `path` that starts at `at`, and the index just past it and
// the separator after it.
std::string_view elementAt(std::string_view path, size_t at, PathStyle style, size_t& next) {
  size_t end = at;
  while (end < path.size() && !isSep(path[end], style)) ++end;
  next = end < path.size() ? end + 1 : end;
  return path.substr(at, end - at);
}

Root windowsRoot(std::string_view p) {
  constexpr PathStyle kWin = PathStyle::Windows;
  auto sep = [](char c) { return isSep(c, kWin); };
  std::string prefix;
  size_t at = 0;
  // \\?\ and \\.\ name the object without further interpretation.
  if (p.size() >= 4 && sep(p[0]) && sep(p[1]) && (p[2] == '?' || p[2] == '.') && sep(p[3])) {
    prefix = std::string("\\\\") + p[2] + "\\";
    at = 4;
    size_t next = 0;
    std::string_view first = elementAt(p, at, kWin, next);
    if (first.size() == 3 && upper(first[0]) == 'U' && upper(first[1]) == 'N' &&
        upper(first[2]) == 'C') {
      std::string text = prefix + "UNC\\";
      size_t after = 0;
      std::string_view server = elementAt(p, next, kWin, after);
      size_t end = 0;
      std::string_view share = elementAt(p, after, kWin, end);
      text += std::string(server) + "\\" + std::string(share) + "\\";
      return {end, text, true};
    }
    if (first.size() == 2 && isDriveLetter(first[0]) && first[1] == ':') {
      return {next, prefix + upper(first[0]) + ":\\", true};
    }
    return {next, prefix + std::string(first) + "\\", true};
  }
  if (p.size() >= 2 && sep(p[0]) && sep(p[1])) {  // \\server\share
    size_t after = 0;
    std::string_view server = elementAt(p, 2, kWin, after);
    size_t end = 0;
    std::string_view share = elementAt(p, after, kWin, end);
    std::string text = "\\\\" + std::string(server) + "\\";
    if (!share.empty()) text += std::string(share) + "\\";
    return {end, text, true};
  }
  if (p.size() >= 2 && isDriveLetter(p[0]) && p[1] == ':') {
    std::string drive = std::string(1, upper(p[0])) + ":";
    if (p.size() >= 3 && sep(p[2])) return {3, drive + "\\", true};
    return {2, drive, false};  // C:x is relative to the drive's own working folder
  }
  if (!p.empty() && sep(p[0])) return {1, "\\", true};
  return {};
}

Root rootOf(std::string_view path, PathStyle style) {
  if (style == PathStyle::Windows) return windowsRoot(path);
  if (!path.empty() && path[0] == '/') return {1, "/", true};
  return {};
}

std::vector<std::string> elementsOf(const std::string& cleaned, PathStyle style) {
  std::vector<std::string> parts;
  Root root = rootOf(cleaned, style);
  std::string_view rest = std::string_view(cleaned).substr(root.length);
  if (rest.empty() || rest == ".") return parts;
  for (auto& e : Split(std::string(rest), std::string(1, separatorOf(style)))) {
    if (!e.empty()) parts.push_back(e);
  }
  return parts;
}

}  // namespace

namespace {

// Whether a path in the Posix style is clean already: no empty, "." or ".."
// element and no separator at the end (but for "/" itself).
bool cleanPosixPath(std::string_view path) {
  if (path.empty()) return false;
  size_t start = path[0] == '/' ? 1 : 0;
  if (start == path.size()) return start == 1;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view elem = path.substr(start, end - start);
    if (elem.empty() || elem == "." || elem == "..") return false;
    start = end + 1;
  }
  return true;
}

}  // namespace

std::string CleanPath(std::string_view path, PathStyle style) {
  // Most paths are clean already: they come back as they are.
  if (style == PathStyle::Posix && cleanPosixPath(path)) return std::string(path);
  if (path.empty()) return ".";
  Root root = rootOf(path, style);
  std::vector<std::string_view> out;
  size_t dotdots = 0;  // leading ".." elements of a path without a root
  size_t i = root.length;
  while (i < path.size()) {
    while (i < path.size() && isSep(path[i], style)) ++i;
    size_t start = i;
    while (i < path.size() && !isSep(path[i], style)) ++i;
    std::string_view elem = path.substr(start, i - start);
    if (elem.empty() || elem == ".") continue;
    if (elem == "..") {
      if (out.size() > dotdots) {
        out.pop_back();
      } else if (root.text.empty()) {
        out.push_back(elem);
        ++dotdots;
      }
      continue;
    }
    out.push_back(elem);
  }
  std::string result = root.text;
  for (size_t k = 0; k < out.size(); ++k) {
    if (k) result += separatorOf(style);
    result += out[k];
  }
  if (result.empty()) return ".";
  return result;
}

std::string CleanPath(std::string_view path) {
  return CleanPath(path, NativePathStyle());
}

std::string JoinPath(std::initializer_list<std::string_view> parts) {
  std::string joined;
  bool any = false;
  for (auto p : parts) {
    if (p.empty()) continue;
    if (any) joined += PathSeparator();
    joined += p;
    any = true;
  }
  if (!any) return "";
  return CleanPath(joined);
}

std::string BaseName(std::string_view path, PathStyle style) {
  if (path.empty()) return ".";
  while (!path.empty() && isSep(path.back(), style)) path.remove_suffix(1);
  if (path.empty()) return std::string(1, separatorOf(style));
  size_t at = path.size();
  while (at > 0 && !isSep(path[at - 1], style)) --at;
  return std::string(path.substr(at));
}

std::string BaseName(std::string_view path) {
  return BaseName(path, NativePathStyle());
}

std::string DirName(std::string_view path, PathStyle style) {
  size_t at = path.size();
  while (at > 0 && !isSep(path[at - 1], style)) --at;
  size_t rootLength = rootOf(path, style).length;
  if (at < rootLength) at = rootLength;
  return CleanPath(path.substr(0, at), style);
}

std::string DirName(std::string_view path) {
  return DirName(path, NativePathStyle());
}

bool IsAbsolutePath(std::string_view path, PathStyle style) {
  return rootOf(path, style).absolute;
}

bool IsAbsolutePath(std::string_view path) {
  return IsAbsolutePath(path, NativePathStyle());
}

std::optional<std::string> RelativePath(std::string_view base, std::string_view target,
                                        PathStyle style) {
  std::string b = CleanPath(base, style);
  std::string t = CleanPath(target, style);
  if (rootOf(b, style).text != rootOf(t, style).text) return std::nullopt;
  if (b == t) return ".";
  // A target below the base, the most common case, is what follows it.
  const char separator = separatorOf(style);
  if (t.size() > b.size() + 1 && t.compare(0, b.size(), b) == 0 && t[b.size()] == separator &&
      b.back() != separator && b != "." && b != "..") {
    return t.substr(b.size() + 1);
  }
  auto bp = elementsOf(b, style);
  auto tp = elementsOf(t, style);
  size_t common = 0;
  while (common < bp.size() && common < tp.size() && bp[common] == tp[common]) ++common;
  for (size_t k = common; k < bp.size(); ++k) {
    if (bp[k] == "..") return std::nullopt;  // cannot climb back out of an unknown parent
  }
  std::vector<std::string> rel;
  for (size_t k = common; k < bp.size(); ++k) rel.emplace_back("..");
  for (size_t k = common; k < tp.size(); ++k) rel.push_back(tp[k]);
  if (rel.empty()) return ".";
  return Join(rel, std::string(1, separatorOf(style)));
}

std::optional<std::string> RelativePath(std::string_view base, std::string_view target) {
  return RelativePath(base, target, NativePathStyle());
}

bool IsInsidePath(std::string_view path, std::string_view root, PathStyle style) {
  std::string p = CleanPath(path, style);
  std::string r = CleanPath(root, style);
  if (p == r) return true;
  Root pathRoot = rootOf(p, style);
  Root rootRoot = rootOf(r, style);
  if (pathRoot.text != rootRoot.text) return false;
  if (!rootRoot.text.empty() && r == rootRoot.text) return true;  // everything on that root
  if (r == ".") return p != ".." && !p.starts_with(std::string("..") + separatorOf(style));
  return p.size() > r.size() && p.compare(0, r.size(), r) == 0 && p[r.size()] == separatorOf(style);
}

bool IsInsidePath(std::string_view path, std::string_view root) {
  return IsInsidePath(path, root, NativePathStyle());
}

}  // namespace velum
