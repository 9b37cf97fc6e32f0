#include "platform/file_writer.h"

#include <windows.h>

#include <algorithm>
#include <cerrno>

#include "platform/wide.h"

namespace velum {

namespace {

HANDLE handleOf(std::intptr_t fd) {
  return reinterpret_cast<HANDLE>(fd);
}

}  // namespace

Result<FileWriter> FileWriter::Create(const std::string& path, FileMode mode) {
  std::wstring wide = WidePath(path);
  // OPEN_ALWAYS and then truncating keeps an existing file's attributes.
  HANDLE h = CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                         OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return WindowsError("open", path, GetLastError());
  bool created = GetLastError() != ERROR_ALREADY_EXISTS;
  if (!SetEndOfFile(h)) {
    DWORD code = GetLastError();
    CloseHandle(h);
    return WindowsError("open", path, code);
  }
  // Without the owner's write permission a new file ends read-only; it can
  // still be written through this handle.
  if (created && (mode & 0200) == 0) {
    DWORD attrs = GetFileAttributesW(wide.c_str());
    if (attrs != INVALID_FILE_ATTRIBUTES) SetFileAttributesW(wide.c_str(), attrs | FILE_ATTRIBUTE_READONLY);
  }
  return FileWriter(reinterpret_cast<std::intptr_t>(h), path);
}

FileWriter::~FileWriter() {
  if (fd_ != -1) CloseHandle(handleOf(fd_));
}

Status FileWriter::Write(std::string_view data) {
  if (fd_ == -1) return SystemError("write", path_, EBADF);
  while (!data.empty()) {
    DWORD chunk = static_cast<DWORD>(std::min<size_t>(data.size(), 1u << 30));
    DWORD n = 0;
    if (!::WriteFile(handleOf(fd_), data.data(), chunk, &n, nullptr)) {
      return WindowsError("write", path_, GetLastError());
    }
    data.remove_prefix(n);
  }
  return {};
}

Status FileWriter::Close() {
  if (fd_ == -1) return {};
  HANDLE h = handleOf(fd_);
  fd_ = -1;
  if (!CloseHandle(h)) return WindowsError("close", path_, GetLastError());
  return {};
}

}  // namespace velum
