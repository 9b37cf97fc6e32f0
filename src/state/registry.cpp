#include "state/registry.h"

#include <optional>
#include <utility>

#include "platform/fs.h"
#include "state/dirs.h"

namespace velum {

namespace {

constexpr mode_t kRegistryMode = 0777;

std::string registryPath() {
  return ConfigDir({"currently.yaml"});
}

// Runs read-modify-write cycles of currently.yaml one at a time, also
// across processes: whoever records holds this lock from reading to writing.
// Locking is a courtesy: where the lock file cannot be made, the work goes
// on unguarded and meets the folder's problem in the reading or writing.
std::optional<FileLock> lockRegistry() {
  Result<FileLock> lock = FileLock::Acquire(registryPath() + ".lock");
  if (!lock.ok()) return std::nullopt;
  return std::move(*lock);
}

// Reads the registry, creating an empty file when there is none. The caller
// holds the lock.
Result<std::map<std::string, std::string>> readRegistry() {
  const std::string path = registryPath();
  Result<std::string> content = ReadFile(path);
  if (content.ok()) return DecodeRegistry(*content);
  if (!IsNotFound(content.error())) {
    return Errorf("while reading current themes list: %w", content.error());
  }
  Status created = WriteFile(path, "", kRegistryMode);
  if (!created.ok()) return Errorf("while creating current themes list file: %w", created.error());
  return std::map<std::string, std::string>{};
}

}  // namespace

Result<std::map<std::string, std::string>> CurrentThemeByProfile() {
  std::optional<FileLock> lock = lockRegistry();
  return readRegistry();
}

Status RegisterCurrentTheme(const std::string& profileFullName, const std::string& themeReference) {
  std::optional<FileLock> lock = lockRegistry();
  Result<std::map<std::string, std::string>> registry = readRegistry();
  if (!registry.ok()) return registry.error();
  (*registry)[profileFullName] = themeReference;

  // Replace the file whole, so that a reader never sees half of it; when it
  // is a symbolic link, the file it points to is replaced.
  std::string path = registryPath();
  Result<std::string> target = RealPath(path);
  Status written =
      AtomicWriteFile(target.ok() ? *target : path, EncodeRegistry(*registry), kRegistryMode);
  if (!written.ok()) return Errorf("while writing new contents: %w", written.error());
  return {};
}

}  // namespace velum
