#include "base/paths.h"

#include <vector>

#include "base/text.h"

namespace velum {

namespace {

bool isSep(char c) {
  return c == kPathSeparator || c == '/';
}

}  // namespace

std::string CleanPath(std::string_view path) {
  if (path.empty()) return ".";
  bool rooted = isSep(path[0]);
  std::vector<std::string_view> out;
  size_t dotdots = 0;  // leading ".." elements of a relative path
  size_t i = 0;
  while (i < path.size()) {
    while (i < path.size() && isSep(path[i])) ++i;
    size_t start = i;
    while (i < path.size() && !isSep(path[i])) ++i;
    std::string_view elem = path.substr(start, i - start);
    if (elem.empty() || elem == ".") continue;
    if (elem == "..") {
      if (out.size() > dotdots) {
        out.pop_back();
      } else if (!rooted) {
        out.push_back(elem);
        ++dotdots;
      }
      continue;
    }
    out.push_back(elem);
  }
  std::string result;
  if (rooted) result += kPathSeparator;
  for (size_t k = 0; k < out.size(); ++k) {
    if (k) result += kPathSeparator;
    result += out[k];
  }
  if (result.empty()) return ".";
  return result;
}

std::string JoinPath(std::initializer_list<std::string_view> parts) {
  std::string joined;
  bool any = false;
  for (auto p : parts) {
    if (p.empty()) continue;
    if (any) joined += kPathSeparator;
    joined += p;
    any = true;
  }
  if (!any) return "";
  return CleanPath(joined);
}

std::string BaseName(std::string_view path) {
  if (path.empty()) return ".";
  while (!path.empty() && isSep(path.back())) path.remove_suffix(1);
  if (path.empty()) return std::string(1, kPathSeparator);
  size_t at = path.size();
  while (at > 0 && !isSep(path[at - 1])) --at;
  return std::string(path.substr(at));
}

std::string DirName(std::string_view path) {
  size_t at = path.size();
  while (at > 0 && !isSep(path[at - 1])) --at;
  return CleanPath(path.substr(0, at));
}

bool IsAbsolutePath(std::string_view path) {
  if (!path.empty() && isSep(path[0])) return true;
  // On Windows a path also starts at a drive: "C:\\" or "C:/".
  return kPathSeparator == '\\' && path.size() >= 3 && path[1] == ':' && isSep(path[2]) &&
         ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

std::optional<std::string> RelativePath(std::string_view base, std::string_view target) {
  std::string b = CleanPath(base);
  std::string t = CleanPath(target);
  if (IsAbsolutePath(b) != IsAbsolutePath(t)) return std::nullopt;
  if (b == t) return ".";
  std::string sep(1, kPathSeparator);
  auto split = [&](const std::string& p) {
    std::vector<std::string> parts;
    if (p == "." || p == sep) return parts;
    for (auto& e : Split(IsAbsolutePath(p) ? p.substr(1) : p, sep)) parts.push_back(e);
    return parts;
  };
  auto bp = split(b);
  auto tp = split(t);
  size_t common = 0;
  while (common < bp.size() && common < tp.size() && bp[common] == tp[common]) ++common;
  for (size_t k = common; k < bp.size(); ++k) {
    if (bp[k] == "..") return std::nullopt;  // cannot climb back out of an unknown parent
  }
  std::vector<std::string> rel;
  for (size_t k = common; k < bp.size(); ++k) rel.emplace_back("..");
  for (size_t k = common; k < tp.size(); ++k) rel.push_back(tp[k]);
  if (rel.empty()) return ".";
  return Join(rel, sep);
}

bool IsInsidePath(std::string_view path, std::string_view root) {
  std::string p = CleanPath(path);
  std::string r = CleanPath(root);
  if (p == r) return true;
  if (r == std::string(1, kPathSeparator)) return IsAbsolutePath(p);
  if (r == ".")
    return !IsAbsolutePath(p) && p != ".." && !p.starts_with(std::string("..") + kPathSeparator);
  return p.size() > r.size() && p.compare(0, r.size(), r) == 0 && p[r.size()] == kPathSeparator;
}

}  // namespace velum
