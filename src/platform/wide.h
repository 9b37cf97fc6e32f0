// Windows only: velum's UTF-8 texts and paths as the wide (UTF-16) texts of
// the Windows API, and the system's error codes as velum's errors. Every
// file-system call on Windows goes through WidePath, so a user folder such as
// C:\Users\Zoë works as on other systems.
#pragma once

#include <string>
#include <string_view>

#include "base/error.h"

namespace velum {

// UTF-8 to UTF-16 and back; invalid sequences become U+FFFD.
std::wstring Widen(std::string_view text);
std::string Narrow(std::wstring_view text);

// A path for the wide file API: '/' turned into '\', and a path too long for
// the classic limit made absolute, cleaned and prefixed with \\?\ (or
// \\?\UNC\ for a network share) so that it still works.
std::wstring WidePath(const std::string& path);

// The errno value that stands for a Windows error code (ERROR_FILE_NOT_FOUND
// is ENOENT, ERROR_ALREADY_EXISTS is EEXIST, ...), so that callers that look
// at Error::code() behave as on other systems; EIO for the rest.
int ErrnoFromWindows(unsigned long code);

// The system's text for a Windows error code, lower-case first letter and
// without the final period.
std::string WindowsReason(unsigned long code);

// "OP PATH: reason" for a Windows error code, carrying ErrnoFromWindows(code).
Error WindowsError(std::string_view op, const std::string& path, unsigned long code);

}  // namespace velum
