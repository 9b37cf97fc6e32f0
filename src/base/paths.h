// Textual path handling: nothing here touches the disk.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace velum {

// How paths are written. POSIX paths have one root, "/". Windows paths take
// either separator, and an absolute one begins with a drive (C:\x), a share
// (\\server\share\x), a long-path prefix (\\?\C:\x) or a separator alone (the
// current drive).
enum class PathStyle { Posix, Windows };

// The style of the system velum was built for, and its separator.
PathStyle NativePathStyle();
char PathSeparator();

// Lexical cleaning: repeated separators collapse, "." elements vanish, ".."
// removes the element before it (and vanishes at the root). An empty path
// cleans to ".".
std::string CleanPath(std::string_view path);
std::string CleanPath(std::string_view path, PathStyle style);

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
std::string BaseName(std::string_view path, PathStyle style);
// Everything but the last element, cleaned.
std::string DirName(std::string_view path);
std::string DirName(std::string_view path, PathStyle style);

// A path that names the same place whatever the working folder is (on
// Windows "C:x", the drive's own working folder, is not).
bool IsAbsolutePath(std::string_view path);
bool IsAbsolutePath(std::string_view path, PathStyle style);

// The path of `target` relative to `base`, computed on the cleaned texts; may
// begin with "..". Nothing when one is absolute and the other is not, or when
// `base` climbs above what can be known.
std::optional<std::string> RelativePath(std::string_view base, std::string_view target);
std::optional<std::string> RelativePath(std::string_view base, std::string_view target,
                                        PathStyle style);

// True when `path` is `root` itself or lies below it, by whole elements
// (/a/bc is not inside /a/b). Both are cleaned first.
bool IsInsidePath(std::string_view path, std::string_view root);
bool IsInsidePath(std::string_view path, std::string_view root, PathStyle style);

}  // namespace velum
