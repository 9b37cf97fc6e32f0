// How Windows reads the names of files and folders: names that differ only
// in letter case or in trailing dots and spaces are one name there, and a few
// names and characters can't be used at all. Pure text rules, the same on
// every system; whether the running system applies them is a platform fact
// (platform/name_folding.h).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velum {

// The form under which Windows finds a name: trailing dots and spaces dropped
// and letters in lower case (simple case mapping). Two names with the same
// folded form are the same file there.
std::string FoldedFileName(std::string_view name);

// Why Windows can't hold a file or folder of this name, or nothing: a device
// name (CON, PRN, AUX, NUL, COM1 to COM9, LPT1 to LPT9, with or without an
// extension), or a character it refuses (< > : " | ? * and control
// characters).
std::optional<std::string> WindowsFileNameProblem(std::string_view name);

// The same for every element of a relative path ("/" or "\" between them).
std::optional<std::string> WindowsPathProblem(std::string_view path);

// Two paths that are different texts but that Windows takes for the same
// file or folder, element by element (so "A/x" and "a/y" clash over the
// folder A).
struct FoldedNameClash {
  std::string first;
  std::string second;
};

// Why two names of a clash can't both be written, for messages.
inline constexpr const char* kFoldedNamesReason =
    "this system doesn't tell names apart by letter case or by trailing dots and spaces";

// The first clash among relative paths ("/" or "\" between elements; a
// trailing separator, as archives write folders, is ignored), in the order
// given: the earlier path first. The same text twice is no clash.
std::optional<FoldedNameClash> FindFoldedNameClash(const std::vector<std::string>& paths);

// A name that stays itself as a folder name on Windows: a character that
// Windows refuses or changes (the ones of WindowsFileNameProblem, a trailing
// dot or space, the last letter of a device name) and "%" written as "%XX"
// in hexadecimal. Other names come back unchanged.
std::string WindowsSafeFolderName(std::string_view name);

}  // namespace velum
