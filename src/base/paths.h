// Textual path handling: nothing here touches the disk.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace velum {

#ifdef _WIN32
inline constexpr char kPathSeparator = '\\';
#else
inline constexpr char kPathSeparator = '/';
#endif

// Lexical cleaning: repeated separators collapse, "." elements vanish, ".."
// removes the element before it (and vanishes at the root). An empty path
// cleans to ".".
std::string CleanPath(std::string_view path);

// Joins the non-empty parts with the separator and cleans the result; an
// element that begins with a separator does not restart the path. All parts
// empty gives the empty text.
std::string JoinPath(std::initializer_list<std::string_view> parts);
template <typename... Parts>
std::string JoinPaths(const Parts&... parts) {
  return JoinPath({std::string_view(parts)...});
}

// The last element, trailing separators ignored ("." for an empty path, the
// separator alone for a path of separators).
std::string BaseName(std::string_view path);
// Everything but the last element, cleaned.
std::string DirName(std::string_view path);

// A path from the root ("/x"); on Windows also one from a drive ("C:\\x",
// "C:/x").
bool IsAbsolutePath(std::string_view path);

// The path of `target` relative to `base`, computed on the cleaned texts; may
// begin with "..". Nothing when one is absolute and the other is not, or when
// `base` climbs above what can be known.
std::optional<std::string> RelativePath(std::string_view base, std::string_view target);

// True when `path` is `root` itself or lies below it, by whole elements
// (/a/bc is not inside /a/b). Both are cleaned first.
bool IsInsidePath(std::string_view path, std::string_view root);

}  // namespace velum
