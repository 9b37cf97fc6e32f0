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

std::string GetConfigDir() {
  return JoinPaths(HomeDir(), ".config", "velum");
}

std::string GetCacheDir() {
  return JoinPaths(HomeDir(), ".cache", "velum");
}

std::string ConfigDir(std::initializer_list<std::string_view> parts) {
  return under(GetConfigDir(), parts);
}

std::string CacheDir(std::initializer_list<std::string_view> parts) {
  return under(GetCacheDir(), parts);
}

Status ClearWholeCache() {
  return RemoveAll(GetCacheDir());
}

}  // namespace velum
