// File-system glob matching for asset patterns.
//
// Syntax, element by element (elements are separated by "/"):
//   *        any run of characters within one element
//   ?        exactly one character
//   [a-z0-9] one character of the class; "^" first negates it
//   {a,b*}   any one of the comma-separated alternatives (they may nest)
//   **       as a whole element: zero or more folder levels
//   \c       the character c itself
// Names beginning with "." are matched like any other. Folders that are
// symbolic links are followed (a link leading back into a folder being
// walked is not entered again).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "platform/fs.h"

namespace velum {

// The error cause for a malformed pattern.
inline constexpr std::string_view kBadGlobPattern = "syntax error in pattern";

// Whether one name matches one element of a pattern (no "/" in either).
Result<bool> MatchGlobElement(std::string_view pattern, std::string_view name);

// Checks a whole pattern for syntax errors without touching the disk.
Status ValidateGlob(std::string_view pattern);

struct GlobMatch {
  std::string path;
  bool isDir = false;  // symbolic links followed
};

// Every existing file and folder that matches the pattern. Within a folder,
// entries are visited in ascending byte order of their names; a trailing "**"
// yields a folder before what it holds (and never the folder it starts
// from); a "**" in the middle yields matches in sub-folders before those of
// the folder itself. A pattern without wildcards yields the path itself when
// it exists.
//
// "**" walks every real folder once, however many links lead to it; with a
// `linkRoot`, it follows a link to a folder only when the folder lies inside
// that root (the link itself is still yielded).
Result<std::vector<GlobMatch>> GlobEntries(const std::string& pattern,
                                           const std::string& linkRoot = "");

// GlobEntries of a pattern relative to `folder`, which is taken as it is,
// never as a pattern (a theme folder named "[x]", or one written
// \\?\C:\x, whose "?" is part of its name). The paths found begin with
// `folder` followed by "/".
Result<std::vector<GlobMatch>> GlobEntriesUnder(const std::string& folder,
                                                const std::string& pattern,
                                                const std::string& linkRoot = "");

// The paths of GlobEntries.
Result<std::vector<std::string>> Glob(const std::string& pattern, const std::string& linkRoot = "");

// The text with every pattern character (* ? [ ] { } \) escaped, so that it
// matches only itself.
std::string EscapeGlob(std::string_view text);

}  // namespace velum
