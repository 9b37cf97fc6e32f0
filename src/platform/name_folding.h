// Whether the system's file names follow Windows' rules (base/file_names.h):
// letter case and trailing dots and spaces not told apart, device names and
// a few characters refused. And a path as the file system spells it.
#pragma once

#include <string>

namespace velum {

// True on Windows; false elsewhere, where every distinct name is a file of
// its own.
bool FileNamesFold();

// The path, cleaned, with each existing element spelled as the file system
// has it (a folder made as efgh5678.work and named EFGH5678.WORK. comes back
// as efgh5678.work, a short 8.3 name in full) and the drive letter in upper
// case; from the first element that can't be found on, the elements are
// kept as given. Unchanged where names don't fold.
std::string SpellingOnDisk(const std::string& path);

}  // namespace velum
