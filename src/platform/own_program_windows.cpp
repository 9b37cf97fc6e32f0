#include "platform/own_program.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "platform/fs.h"
#include "platform/wide.h"

namespace velum {

Result<std::string> OwnExecutablePath() {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return WindowsError("GetModuleFileNameW", "velum", GetLastError());
    if (n < buffer.size()) return Narrow(std::wstring_view(buffer.data(), n));
    buffer.resize(buffer.size() * 2);
  }
}

Status AppendOutputTo(const std::string& path) {
  std::wstring wide = Widen(path);
  int fd = _wopen(wide.c_str(), _O_WRONLY | _O_APPEND | _O_CREAT | _O_BINARY | _O_NOINHERIT,
                  _S_IREAD | _S_IWRITE);
  if (fd < 0) return SystemError("open", path, errno);
  std::fflush(stdout);
  std::fflush(stderr);
  // A scheduled run may have no standard streams at all: the descriptors
  // are made anew, and the handles that child processes inherit follow.
  if (_dup2(fd, 1) != 0 || _dup2(fd, 2) != 0) {
    int err = errno;
    _close(fd);
    return SystemError("dup2", path, err);
  }
  _close(fd);
  auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(1));
  SetStdHandle(STD_OUTPUT_HANDLE, handle);
  SetStdHandle(STD_ERROR_HANDLE, reinterpret_cast<HANDLE>(_get_osfhandle(2)));
  return {};
}

}  // namespace velum
