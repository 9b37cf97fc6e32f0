#include "platform/fs.h"

#include <windows.h>
#include <winioctl.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <new>
#include <optional>
#include <random>
#include <vector>

#include "base/paths.h"
#include "platform/test_points.h"
#include "platform/wide.h"

namespace velum {

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Another program (an antivirus, an indexer, a backup tool) may hold a file
// open for a moment; renames and removals are tried again for a little
// while before its error counts.
bool transient(DWORD code) {
  return code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION ||
         code == ERROR_ACCESS_DENIED;
}

template <typename Call>
DWORD retryWhileHeld(Call call) {
  DWORD delay = 10;
  for (DWORD waited = 0;; waited += delay, delay = std::min<DWORD>(delay * 2, 200)) {
    if (call()) return ERROR_SUCCESS;
    DWORD code = GetLastError();
    if (!transient(code) || waited >= 2000) return code;
    Sleep(delay);
  }
}

struct Handle {
  HANDLE h = INVALID_HANDLE_VALUE;
  explicit Handle(HANDLE handle) : h(handle) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() {
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  }
  bool ok() const { return h != INVALID_HANDLE_VALUE; }
};

bool missingCode(DWORD code) {
  int err = ErrnoFromWindows(code);
  return err == ENOENT || err == ENOTDIR;
}

// The attributes of the entry itself (a link is not followed), or nothing
// with the error in `code`.
std::optional<DWORD> ownAttributes(const std::string& path, DWORD& code) {
  DWORD attrs = GetFileAttributesW(WidePath(path).c_str());
  if (attrs == INVALID_FILE_ATTRIBUTES) {
    code = GetLastError();
    return std::nullopt;
  }
  return attrs;
}

FileKind kindFromAttributes(DWORD attrs) {
  return (attrs & FILE_ATTRIBUTE_DIRECTORY) ? FileKind::Directory : FileKind::File;
}

// Reparse points (symbolic links, junctions) are the links of this system.
Result<FileKind> kindOf(const std::string& path, bool follow) {
  DWORD code = 0;
  auto attrs = ownAttributes(path, code);
  if (!attrs) {
    if (missingCode(code)) return FileKind::Missing;
    return WindowsError(follow ? "stat" : "lstat", path, code);
  }
  if (!(*attrs & FILE_ATTRIBUTE_REPARSE_POINT)) return kindFromAttributes(*attrs);
  if (!follow) return FileKind::Other;
  Handle file(CreateFileW(WidePath(path).c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                          FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!file.ok()) {
    code = GetLastError();
    if (missingCode(code)) return FileKind::Missing;  // a link to nothing
    return WindowsError("stat", path, code);
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(file.h, &info)) return WindowsError("stat", path, GetLastError());
  return kindFromAttributes(info.dwFileAttributes);
}

std::string randomDigits() {
  static std::mt19937_64 rng{std::random_device{}()};
  return std::to_string(rng() % 10000000000ULL);
}

}  // namespace

Result<FileKind> StatPath(const std::string& path) {
  return kindOf(path, true);
}

Result<FileKind> LstatPath(const std::string& path) {
  return kindOf(path, false);
}

bool IsSymlink(const std::string& path) {
  DWORD code = 0;
  auto attrs = ownAttributes(path, code);
  return attrs && (*attrs & FILE_ATTRIBUTE_REPARSE_POINT);
}

namespace {

// Reads what is left of an open file. More than `limit` bytes fail with
// EFBIG; memory that can't be had is an error too.
Result<std::string> readAll(HANDLE file, const std::string& path, size_t reserve, size_t limit) {
  std::string data;
  DWORD code = 0;
  bool tooLarge = false;
  bool noMemory = false;
  try {
    data.reserve(reserve);
    char buf[65536];
    while (true) {
      DWORD n = 0;
      if (!::ReadFile(file, buf, sizeof buf, &n, nullptr)) {
        code = GetLastError();
        if (code == ERROR_BROKEN_PIPE || code == ERROR_HANDLE_EOF) code = 0;
        break;
      }
      if (n == 0) break;
      data.append(buf, n);
      if (data.size() > limit) {
        tooLarge = true;
        break;
      }
    }
  } catch (const std::bad_alloc&) {
    noMemory = true;
    data = std::string();
  }
  if (tooLarge) return Error(Sprintf("%s is larger than %d bytes", path, limit), EFBIG);
  if (noMemory) return SystemError("read", path, ENOMEM);
  if (code != 0) return WindowsError("read", path, code);
  return data;
}

Status writeAll(HANDLE file, std::string_view data, const std::string& path) {
  while (!data.empty()) {
    DWORD chunk = static_cast<DWORD>(std::min<size_t>(data.size(), 1u << 30));
    DWORD n = 0;
    if (!::WriteFile(file, data.data(), chunk, &n, nullptr)) {
      return WindowsError("write", path, GetLastError());
    }
    data.remove_prefix(n);
  }
  return {};
}

// A new file without the owner's write permission is made read-only, the one
// permission Windows keeps in a file's attributes.
void applyMode(const std::wstring& wide, FileMode mode) {
  if ((mode & 0200) != 0) return;
  DWORD attrs = GetFileAttributesW(wide.c_str());
  if (attrs != INVALID_FILE_ATTRIBUTES)
    SetFileAttributesW(wide.c_str(), attrs | FILE_ATTRIBUTE_READONLY);
}

}  // namespace

Result<std::string> ReadRegularFile(const std::string& path, size_t maxBytes) {
  std::wstring wide = WidePath(path);
  DWORD attrs = GetFileAttributesW(wide.c_str());
  if (attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_DIRECTORY)) {
    // A link to a folder counts as the folder, as a link is followed on open.
    return SystemError("read", path, EISDIR);
  }
  Handle file(CreateFileW(wide.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.ok()) return WindowsError("open", path, GetLastError());
  // Consoles, pipes and devices ("CON", "NUL", \\.\pipe\...) are not read.
  if (GetFileType(file.h) != FILE_TYPE_DISK) {
    return Error(Sprintf("%s is not a regular file", path), EINVAL);
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(file.h, &info)) return WindowsError("stat", path, GetLastError());
  if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return SystemError("read", path, EISDIR);
  unsigned long long size =
      (static_cast<unsigned long long>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  if (size > maxBytes) return Error(Sprintf("%s is larger than %d bytes", path, maxBytes), EFBIG);
  // The size is checked again while reading: the file may grow meanwhile.
  return readAll(file.h, path, static_cast<size_t>(size), maxBytes);
}

Result<size_t> CopyRegularFile(const std::string& from, const std::string& to, FileMode mode,
                               size_t maxBytes, bool* writing) {
  if (writing) *writing = false;
  auto data = ReadRegularFile(from, maxBytes);
  if (!data.ok()) return data.error();
  if (Status written = WriteFile(to, *data, mode); !written.ok()) {
    if (writing) *writing = true;
    return written.error();
  }
  return data->size();
}

Status WriteFile(const std::string& path, std::string_view data, FileMode mode) {
  if (Status t = FileSystemTestPoint("open", path); !t.ok()) return t.error();
  std::wstring wide = WidePath(path);
  // OPEN_ALWAYS and then truncating keeps an existing file's attributes and
  // security as they are.
  Handle file(CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                          OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.ok()) return WindowsError("open", path, GetLastError());
  bool created = GetLastError() != ERROR_ALREADY_EXISTS;
  if (!SetEndOfFile(file.h)) return WindowsError("open", path, GetLastError());
  Status st = writeAll(file.h, data, path);
  if (!CloseHandle(file.h) && st.ok()) st = WindowsError("close", path, GetLastError());
  file.h = INVALID_HANDLE_VALUE;
  if (created) applyMode(wide, mode);
  return st;
}

namespace {

// Puts `from` in the place of `to`, whatever was there, in one step.
DWORD replaceFile(const std::wstring& from, const std::wstring& to) {
  return retryWhileHeld([&] {
    return MoveFileExW(from.c_str(), to.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
  });
}

}  // namespace

Status AtomicWriteFile(const std::string& path, std::string_view data, FileMode mode) {
  if (Status t = FileSystemTestPoint("write", path); !t.ok()) return t.error();
  std::string tmp = path + ".tmp" + randomDigits();
  std::wstring wideTmp = WidePath(tmp);
  Handle file(CreateFileW(wideTmp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                          FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.ok()) return WindowsError("open", tmp, GetLastError());
  Status st = writeAll(file.h, data, tmp);
  if (st.ok() && !FlushFileBuffers(file.h)) st = WindowsError("sync", tmp, GetLastError());
  if (!CloseHandle(file.h) && st.ok()) st = WindowsError("close", tmp, GetLastError());
  file.h = INVALID_HANDLE_VALUE;
  if (st.ok()) {
    if (DWORD code = replaceFile(wideTmp, WidePath(path)); code != ERROR_SUCCESS) {
      st = WindowsError("rename", tmp, code);
    }
  }
  if (!st.ok()) {
    DeleteFileW(wideTmp.c_str());
    return st;
  }
  if ((mode & 0200) == 0) applyMode(WidePath(path), mode);
  return {};
}

Status AtomicWriteFiles(const std::vector<AtomicFile>& files, size_t* replaced) {
  if (replaced) *replaced = 0;
  // A rename with MOVEFILE_WRITE_THROUGH is durable by itself; the flushes
  // of the contents come first, all of them, before any file is replaced.
  std::vector<std::wstring> temps;
  auto dropTemps = [&](size_t from) {
    for (size_t i = from; i < temps.size(); ++i) DeleteFileW(temps[i].c_str());
  };
  Status st;
  for (const AtomicFile& file : files) {
    if (st = FileSystemTestPoint("write", file.path); !st.ok()) break;
    std::string tmp = file.path + ".tmp" + randomDigits();
    std::wstring wideTmp = WidePath(tmp);
    Handle handle(CreateFileW(wideTmp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!handle.ok()) {
      st = WindowsError("open", tmp, GetLastError());
      break;
    }
    temps.push_back(wideTmp);
    st = writeAll(handle.h, file.data, tmp);
    if (st.ok() && !FlushFileBuffers(handle.h)) st = WindowsError("sync", tmp, GetLastError());
    if (!CloseHandle(handle.h) && st.ok()) st = WindowsError("close", tmp, GetLastError());
    handle.h = INVALID_HANDLE_VALUE;
    if (!st.ok()) break;
  }
  if (!st.ok()) {
    dropTemps(0);
    return st;
  }
  for (size_t i = 0; i < temps.size(); ++i) {
    const AtomicFile& file = files[i];
    if (i > 0) st = FileSystemTestPoint("rename", file.path);
    if (st.ok()) {
      if (DWORD code = replaceFile(temps[i], WidePath(file.path)); code != ERROR_SUCCESS) {
        st = WindowsError("rename", file.path + ".tmp", code);
      }
    }
    if (!st.ok()) {
      dropTemps(i);
      return st;
    }
    if (replaced) ++*replaced;
    if ((file.mode & 0200) == 0) applyMode(WidePath(file.path), file.mode);
  }
  return {};
}

std::optional<FileStamp> StampOfFile(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(WidePath(path).c_str(), GetFileExInfoStandard, &data)) {
    return std::nullopt;
  }
  if (data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) {
    return std::nullopt;
  }
  auto ticks = [](const FILETIME& t) {
    return static_cast<int64_t>((static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime);
  };
  // FILETIME counts 100 ns steps since 1601.
  constexpr int64_t kEpochTicks = 116444736000000000LL;
  return FileStamp{.size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow,
                   .modified = (ticks(data.ftLastWriteTime) - kEpochTicks) * 100,
                   .changed = 0};
}

namespace {

bool isRoot(const std::string& path) {
  if (path == "/" || path == "\\" || path == ".") return true;
  // "C:" and "C:\"
  return (path.size() == 2 || (path.size() == 3 && (path[2] == '\\' || path[2] == '/'))) &&
         std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':';
}

}  // namespace

Status MakeDirs(const std::string& path, FileMode mode) {
  if (path.empty()) return {};
  if (IsDirectory(path)) return {};
  if (Status t = FileSystemTestPoint("mkdir", path); !t.ok()) return t.error();
  std::string parent = DirName(path);
  if (parent != path && !isRoot(parent)) {
    Status st = MakeDirs(parent, mode);
    if (!st.ok()) return st;
  }
  if (!CreateDirectoryW(WidePath(path).c_str(), nullptr)) {
    DWORD code = GetLastError();
    if (code == ERROR_ALREADY_EXISTS && IsDirectory(path)) return {};
    return WindowsError("mkdir", path, code);
  }
  return {};
}

Status MakeDir(const std::string& path, FileMode mode) {
  if (Status t = FileSystemTestPoint("mkdir", path); !t.ok()) return t.error();
  if (!CreateDirectoryW(WidePath(path).c_str(), nullptr)) {
    return WindowsError("mkdir", path, GetLastError());
  }
  return {};
}

Result<std::vector<std::string>> ListDir(const std::string& path) {
  WIN32_FIND_DATAW entry{};
  HANDLE find = FindFirstFileExW(WidePath(JoinPaths(path, "*")).c_str(), FindExInfoBasic, &entry,
                                 FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
  std::vector<std::string> names;
  if (find == INVALID_HANDLE_VALUE) {
    DWORD code = GetLastError();
    // A drive's root has no "." or "..": nothing found there means empty.
    if (code == ERROR_FILE_NOT_FOUND && IsDirectory(path)) return names;
    return WindowsError("open", path, code);
  }
  do {
    std::wstring_view name = entry.cFileName;
    if (name != L"." && name != L"..") names.push_back(Narrow(name));
  } while (FindNextFileW(find, &entry));
  DWORD code = GetLastError();
  FindClose(find);
  if (code != ERROR_NO_MORE_FILES) return WindowsError("read", path, code);
  std::sort(names.begin(), names.end());
  return names;
}

namespace {

// Read-only entries cannot be removed until the attribute is gone.
void makeWritable(const std::wstring& wide, DWORD attrs) {
  if (attrs & FILE_ATTRIBUTE_READONLY) {
    SetFileAttributesW(wide.c_str(), attrs & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
  }
}

Status removeTree(const std::string& path) {
  std::wstring wide = WidePath(path);
  DWORD code = 0;
  auto attrs = ownAttributes(path, code);
  if (!attrs) {
    if (missingCode(code)) return {};
    return WindowsError("lstat", path, code);
  }
  makeWritable(wide, *attrs);
  bool folder = (*attrs & FILE_ATTRIBUTE_DIRECTORY) != 0;
  // A link is removed itself, never what it points to: a link to a folder
  // (or a junction) is removed as a folder, without entering it.
  if (*attrs & FILE_ATTRIBUTE_REPARSE_POINT) {
    code = retryWhileHeld(
        [&] { return (folder ? RemoveDirectoryW(wide.c_str()) : DeleteFileW(wide.c_str())) != 0; });
    if (code != ERROR_SUCCESS && !missingCode(code)) return WindowsError("unlink", path, code);
    return {};
  }
  if (!folder) {
    code = retryWhileHeld([&] { return DeleteFileW(wide.c_str()) != 0; });
    if (code != ERROR_SUCCESS && !missingCode(code)) return WindowsError("unlink", path, code);
    return {};
  }
  std::optional<Error> first;
  auto names = ListDir(path);
  if (!names.ok()) {
    first = names.error();
  } else {
    for (const auto& name : *names) {
      Status s = removeTree(JoinPaths(path, name));
      if (!s.ok() && !first) first = s.error();
    }
  }
  // A file still held open by another program with delete sharing goes
  // away only when it is closed: the folder is not empty until then.
  DWORD delay = 10;
  for (DWORD waited = 0;; waited += delay, delay = std::min<DWORD>(delay * 2, 200)) {
    if (RemoveDirectoryW(wide.c_str())) break;
    code = GetLastError();
    if (missingCode(code)) break;
    if ((transient(code) || code == ERROR_DIR_NOT_EMPTY) && waited < 2000 && !first) {
      Sleep(delay);
      continue;
    }
    if (!first) first = WindowsError("unlinkat", path, code);
    break;
  }
  if (first) return *first;
  return {};
}

Error renameError(const std::string& from, const std::string& to, DWORD code) {
  return Error("rename " + from + " " + to + ": " + WindowsReason(code), ErrnoFromWindows(code));
}

}  // namespace

Status RemoveAll(const std::string& path) {
  if (Status t = FileSystemTestPoint("remove", path); !t.ok()) return t.error();
  return removeTree(path);
}

void RemoveIfEmpty(const std::string& path) {
  (void)RemoveDirectoryW(WidePath(path).c_str());
}

Status RenamePath(const std::string& from, const std::string& to) {
  if (Status t = FileSystemTestPoint("rename", from); !t.ok()) return t.error();
  std::wstring wideFrom = WidePath(from), wideTo = WidePath(to);
  // As elsewhere, a folder takes the place of an empty folder (and only of
  // an empty one); MoveFileExW would refuse any folder.
  if (IsDirectory(from) && !IsSymlink(to) && IsDirectory(to)) {
    if (!RemoveDirectoryW(wideTo.c_str())) return renameError(from, to, GetLastError());
  }
  if (DWORD code = replaceFile(wideFrom, wideTo); code != ERROR_SUCCESS) {
    return renameError(from, to, code);
  }
  return {};
}

Status RenameNoReplace(const std::string& from, const std::string& to) {
  if (Status t = FileSystemTestPoint("rename", from); !t.ok()) return t.error();
  std::wstring wideFrom = WidePath(from), wideTo = WidePath(to);
  // Without MOVEFILE_REPLACE_EXISTING the system itself refuses an existing
  // target, in the same step as the rename.
  DWORD code = retryWhileHeld(
      [&] { return MoveFileExW(wideFrom.c_str(), wideTo.c_str(), MOVEFILE_WRITE_THROUGH) != 0; });
  if (code == ERROR_SUCCESS) return {};
  if (code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS) {
    return Error("rename " + from + " " + to + ": " + SystemReason(EEXIST), EEXIST);
  }
  return renameError(from, to, code);
}

Result<std::string> MakeTempDir(const std::string& parent) {
  if (Status t = FileSystemTestPoint("mkdirtemp", parent); !t.ok()) return t.error();
  for (int attempt = 0; attempt < 10000; ++attempt) {
    std::string path = JoinPaths(parent, randomDigits());
    if (CreateDirectoryW(WidePath(path).c_str(), nullptr)) return path;
    DWORD code = GetLastError();
    if (code != ERROR_ALREADY_EXISTS) return WindowsError("mkdirtemp", path, code);
  }
  return SystemError("mkdirtemp", parent, EEXIST);
}

Result<long long> AgeInSeconds(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(WidePath(path).c_str(), GetFileExInfoStandard, &data)) {
    return WindowsError("lstat", path, GetLastError());
  }
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  auto ticks = [](const FILETIME& t) {
    return static_cast<long long>((static_cast<unsigned long long>(t.dwHighDateTime) << 32) |
                                  t.dwLowDateTime);
  };
  return (ticks(now) - ticks(data.ftLastWriteTime)) / 10000000LL;  // 100 ns steps
}

namespace {

// The reparse data of a symbolic link or a junction (ntifs.h, which user
// programs do not get).
struct ReparseData {
  ULONG tag;
  USHORT dataLength;
  USHORT reserved;
  USHORT substituteOffset;
  USHORT substituteLength;
  USHORT printOffset;
  USHORT printLength;
};
constexpr ULONG kSymlinkRelative = 1;

}  // namespace

Result<std::string> ReadLink(const std::string& path) {
  Handle file(CreateFileW(WidePath(path).c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                          FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!file.ok()) return WindowsError("readlink", path, GetLastError());
  std::vector<unsigned char> buffer(MAXIMUM_REPARSE_DATA_BUFFER_SIZE);
  DWORD n = 0;
  if (!DeviceIoControl(file.h, FSCTL_GET_REPARSE_POINT, nullptr, 0, buffer.data(),
                       static_cast<DWORD>(buffer.size()), &n, nullptr)) {
    DWORD code = GetLastError();
    if (code == ERROR_NOT_A_REPARSE_POINT) return SystemError("readlink", path, EINVAL);
    return WindowsError("readlink", path, code);
  }
  ReparseData head{};
  std::memcpy(&head, buffer.data(), sizeof head);
  size_t pathStart;
  if (head.tag == IO_REPARSE_TAG_SYMLINK) {
    pathStart = sizeof head + sizeof(ULONG);  // after the flags
  } else if (head.tag == IO_REPARSE_TAG_MOUNT_POINT) {
    pathStart = sizeof head;
  } else {
    return SystemError("readlink", path, EINVAL);
  }
  auto take = [&](USHORT offset, USHORT length) {
    std::wstring text(length / sizeof(wchar_t), L'\0');
    if (pathStart + offset + length <= n) {
      std::memcpy(text.data(), buffer.data() + pathStart + offset, length);
    }
    return text;
  };
  std::wstring target = take(head.printOffset, head.printLength);
  if (target.empty()) {
    target = take(head.substituteOffset, head.substituteLength);
    if (target.starts_with(L"\\??\\")) target.erase(0, 4);
  }
  return Narrow(target);
}

namespace {

Status copyTree(const std::string& from, const std::string& to) {
  DWORD code = 0;
  auto attrs = ownAttributes(from, code);
  if (!attrs) return WindowsError("lstat", from, code);
  if (*attrs & FILE_ATTRIBUTE_REPARSE_POINT) {
    auto target = ReadLink(from);
    if (!target.ok()) return target.error();
    DWORD flags = SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE;
    if (*attrs & FILE_ATTRIBUTE_DIRECTORY) flags |= SYMBOLIC_LINK_FLAG_DIRECTORY;
    if (!CreateSymbolicLinkW(WidePath(to).c_str(), Widen(*target).c_str(), flags)) {
      return WindowsError("symlink", to, GetLastError());
    }
    return {};
  }
  if (*attrs & FILE_ATTRIBUTE_DIRECTORY) {
    if (!CreateDirectoryW(WidePath(to).c_str(), nullptr)) {
      return WindowsError("mkdir", to, GetLastError());
    }
    auto names = ListDir(from);
    if (!names.ok()) return names.error();
    for (const auto& name : *names) {
      if (Status s = copyTree(JoinPaths(from, name), JoinPaths(to, name)); !s.ok()) return s;
    }
    if (*attrs & FILE_ATTRIBUTE_READONLY) {
      SetFileAttributesW(WidePath(to).c_str(), FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY);
    }
    return {};
  }
  // CopyFileW keeps the attributes (read-only included); an existing `to`
  // is refused as a new file would be.
  if (!CopyFileW(WidePath(from).c_str(), WidePath(to).c_str(), TRUE)) {
    return WindowsError("copy", to, GetLastError());
  }
  return {};
}

}  // namespace

Status CopyTree(const std::string& from, const std::string& to) {
  if (Status t = FileSystemTestPoint("copy", to); !t.ok()) return t.error();
  return copyTree(from, to);
}

Result<std::string> RealPath(const std::string& path) {
  Handle file(CreateFileW(WidePath(path).c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                          FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!file.ok()) return WindowsError("realpath", path, GetLastError());
  std::wstring out(MAX_PATH, L'\0');
  while (true) {
    DWORD n = GetFinalPathNameByHandleW(file.h, out.data(), static_cast<DWORD>(out.size()),
                                        FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (n == 0) return WindowsError("realpath", path, GetLastError());
    if (n < out.size()) {
      out.resize(n);
      break;
    }
    out.resize(n + 1);
  }
  // The answer always comes as \\?\C:\... or \\?\UNC\server\...
  if (out.starts_with(L"\\\\?\\UNC\\")) {
    out = L"\\\\" + out.substr(8);
  } else if (out.starts_with(L"\\\\?\\")) {
    out.erase(0, 4);
  }
  return Narrow(out);
}

namespace {

// The lock file, opened so that others may still open, write and remove it:
// the lock is on its bytes, not on the file.
Result<HANDLE> openLockFile(const std::string& path) {
  HANDLE h = CreateFileW(WidePath(path).c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr,
                         OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return WindowsError("open", path, GetLastError());
  return h;
}

// Locks the whole file, as far as it may ever grow.
bool lockWhole(HANDLE h, DWORD flags) {
  OVERLAPPED at{};
  return LockFileEx(h, flags, 0, MAXDWORD, MAXDWORD, &at) != 0;
}

}  // namespace

Result<FileLock> FileLock::Acquire(const std::string& path) {
  auto h = openLockFile(path);
  if (!h.ok()) return h.error();
  if (!lockWhole(*h, LOCKFILE_EXCLUSIVE_LOCK)) {
    DWORD code = GetLastError();
    CloseHandle(*h);
    return WindowsError("lock", path, code);
  }
  return FileLock(reinterpret_cast<std::intptr_t>(*h));
}

Result<FileLock> FileLock::AcquireWaiting(const std::string& path, bool shared,
                                          const std::function<void()>& onWait,
                                          const std::function<Status()>& stop) {
  auto h = openLockFile(path);
  if (!h.ok()) return h.error();
  DWORD flags = LOCKFILE_FAIL_IMMEDIATELY | (shared ? 0 : LOCKFILE_EXCLUSIVE_LOCK);
  bool told = false;
  while (!lockWhole(*h, flags)) {
    DWORD code = GetLastError();
    if (code != ERROR_LOCK_VIOLATION && code != ERROR_IO_PENDING) {
      CloseHandle(*h);
      return WindowsError("lock", path, code);
    }
    if (!told && onWait) onWait();
    told = true;
    if (stop) {
      if (Status s = stop(); !s.ok()) {
        CloseHandle(*h);
        return s.error();
      }
    }
    Sleep(50);
  }
  return FileLock(reinterpret_cast<std::intptr_t>(*h));
}

FileLock::~FileLock() {
  if (fd_ == -1) return;
  HANDLE h = reinterpret_cast<HANDLE>(fd_);
  OVERLAPPED at{};
  UnlockFileEx(h, 0, MAXDWORD, MAXDWORD, &at);  // at once, not when the system gets to it
  CloseHandle(h);
}

}  // namespace velum
