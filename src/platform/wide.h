// Windows only: velum's UTF-8 texts as the UTF-16 the system calls take, and
// the system's error codes as text and as errno values.
#pragma once

#include <string>
#include <string_view>

namespace velum {

std::wstring Widen(std::string_view text);
std::string Narrow(std::wstring_view text);

// "the system cannot find the file specified" for a GetLastError() code.
std::string WindowsErrorText(unsigned long code);

// The errno value that means the same as a GetLastError() code (ENOENT for
// a missing file or folder, EACCES, ...); EIO when none does.
int ErrnoOfWindowsError(unsigned long code);

}  // namespace velum
