#include "platform/env.h"

#include <windows.h>

#include <vector>

#include "platform/wide.h"

namespace velum {

std::optional<std::string> GetEnv(const std::string& name) {
  std::wstring wideName = Widen(name);
  std::vector<wchar_t> buffer(256);
  while (true) {
    SetLastError(ERROR_SUCCESS);
    DWORD n = GetEnvironmentVariableW(wideName.c_str(), buffer.data(),
                                      static_cast<DWORD>(buffer.size()));
    if (n == 0) {
      if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
      return std::string();  // set, and empty
    }
    if (n < buffer.size()) return Narrow(std::wstring_view(buffer.data(), n));
    buffer.resize(n);  // n counts the final NUL when the buffer was too small
  }
}

std::string GetEnvText(const std::string& name) {
  return GetEnv(name).value_or("");
}

std::string HomeDir() {
  return GetEnvText("USERPROFILE");
}

Result<std::string> LoginName() {
  std::vector<wchar_t> buffer(257);  // UNLEN + 1
  DWORD n = static_cast<DWORD>(buffer.size());
  if (!GetUserNameW(buffer.data(), &n)) {
    DWORD code = GetLastError();
    if (code != ERROR_INSUFFICIENT_BUFFER) return Error("user: " + WindowsReason(code));
    buffer.resize(n);
    if (!GetUserNameW(buffer.data(), &n)) return Error("user: " + WindowsReason(GetLastError()));
  }
  // n counts the final NUL.
  return Narrow(std::wstring_view(buffer.data(), n > 0 ? n - 1 : 0));
}

char PathListSeparator() {
  return ';';
}

std::string OSName() {
  return "windows";
}

Result<std::string> WorkingDir() {
  DWORD n = GetCurrentDirectoryW(0, nullptr);
  if (n == 0) return Error("getwd: " + WindowsReason(GetLastError()), ErrnoFromWindows(GetLastError()));
  std::wstring dir(n, L'\0');
  n = GetCurrentDirectoryW(n, dir.data());
  if (n == 0) return Error("getwd: " + WindowsReason(GetLastError()), ErrnoFromWindows(GetLastError()));
  dir.resize(n);
  return Narrow(dir);
}

}  // namespace velum
