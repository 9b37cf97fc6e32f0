#include "state/dirs.h"

#include "base/paths.h"
#include "platform/env.h"
#include "platform/fs.h"

namespace velum {

namespace {

std::string under(const std::string& root, std::initializer_list<std::string_view> parts) {
  std::string joined = JoinPath(parts);
  return JoinPaths(root, joined);
}

}  // namespace

std::string ConfigDirOn(const std::string& osName) {
  if (osName == "windows") {
    std::string roaming = GetEnvText("APPDATA");
    if (roaming.empty()) roaming = JoinPaths(HomeDir(), "AppData", "Roaming");
    return JoinPaths(roaming, "velum");
  }
  return JoinPaths(HomeDir(), ".config", "velum");
}

std::string CacheDirOn(const std::string& osName) {
  if (osName == "windows") {
    std::string local = GetEnvText("LOCALAPPDATA");
    if (local.empty()) local = JoinPaths(HomeDir(), "AppData", "Local");
    return JoinPaths(local, "velum", "cache");
  }
  return JoinPaths(HomeDir(), ".cache", "velum");
}

std::string GetConfigDir() {
  return ConfigDirOn(OSName());
}

std::string GetCacheDir() {
  return CacheDirOn(OSName());
}

std::string ConfigDir(std::initializer_list<std::string_view> parts) {
  return under(GetConfigDir(), parts);
}

std::string CacheDir(std::initializer_list<std::string_view> parts) {
  return under(GetCacheDir(), parts);
}

Status MakeDataDirs() {
  // A relative home would put velum's folders wherever it happens to run.
  if (std::string home = HomeDir(); !IsAbsolutePath(home)) {
    return Errorf(
        "no home folder: HOME is not set, empty or not an absolute path (velum keeps its settings "
        "and cache in it)");
  }
  for (const std::string& dir : {GetCacheDir(), GetConfigDir()}) {
    if (Status made = MakeDirs(dir, 0700); !made.ok()) return made;
  }
  return {};
}

Status ClearWholeCache() {
  return RemoveAll(GetCacheDir());
}

}  // namespace velum
