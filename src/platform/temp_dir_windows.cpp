#include "platform/temp_dir.h"

#include <windows.h>

#include <cerrno>
#include <random>

#include "base/paths.h"
#include "platform/fs.h"
#include "platform/wide.h"

namespace velum {

std::string SystemTempDir() {
  // TMP, else TEMP, else USERPROFILE, else the Windows folder.
  wchar_t buffer[MAX_PATH + 2];
  DWORD n = GetTempPathW(MAX_PATH + 2, buffer);
  if (n == 0 || n > MAX_PATH + 1) return "C:\\Windows\\Temp";
  std::wstring dir(buffer, n);
  while (dir.size() > 3 && (dir.back() == L'\\' || dir.back() == L'/')) dir.pop_back();
  return Narrow(dir);
}

Result<std::string> MakeSystemTempDir(const std::string& prefix) {
  // Letters of one case only: names differing in case are one name here.
  static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  static std::mt19937 rng{std::random_device{}()};
  std::uniform_int_distribution<size_t> pick(0, sizeof kChars - 2);
  std::string path;
  for (int attempt = 0; attempt < 1000; ++attempt) {
    std::string name = prefix;
    for (int k = 0; k < 6; ++k) name += kChars[pick(rng)];
    path = JoinPaths(SystemTempDir(), name);
    if (CreateDirectoryW(WidePath(path).c_str(), nullptr)) {
      auto real = RealPath(path);
      if (!real.ok()) {
        (void)RemoveAll(path);
        return real.error();
      }
      return *real;
    }
    DWORD code = GetLastError();
    if (code != ERROR_ALREADY_EXISTS) return WindowsError("mkdirtemp", path, code);
  }
  return SystemError("mkdirtemp", path, EEXIST);
}

}  // namespace velum
