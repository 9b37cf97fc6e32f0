#include "state/registry.h"

#include <cerrno>
#include <functional>
#include <optional>
#include <utility>

#include "console/printers.h"
#include "platform/fs.h"
#include "state/dirs.h"
#include "state/registry_codec.h"

namespace velum {

namespace {

constexpr FileMode kRegistryMode = 0644;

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

// Moves an unreadable registry file to currently.yaml.unreadable (numbered
// when that exists), so that nothing recorded in it is lost, and says where.
Status setAsideUnreadable(const std::string& path) {
  std::string aside = path + ".unreadable";
  for (int n = 1;; ++n) {
    Status moved = RenameNoReplace(path, aside);
    if (moved.ok()) break;
    if (moved.error().code() != EEXIST || n > 1000) {
      return Errorf("couldn't set aside the unreadable current themes list: %w", moved.error());
    }
    aside = path + ".unreadable." + std::to_string(n);
  }
  warn(
      "The list of current themes %s couldn't be read: it was kept as %s, and velum goes on "
      "with an empty list",
      path, aside);
  return {};
}

// Reads the registry, creating an empty file when there is none (unless
// `mustExist`, when a missing file is an error whose code says so). The
// caller holds the lock.
Result<ThemeRecords> readRegistry(bool mustExist = false) {
  const std::string path = registryPath();
  Result<std::string> content = ReadFile(path);
  if (content.ok()) {
    if (auto registry = ParseRecords(*content)) return *registry;
    if (Status aside = setAsideUnreadable(path); !aside.ok()) return aside.error();
    if (mustExist) return ThemeRecords{};
    content = Error("unreadable", ENOENT);
  }
  if (mustExist || !IsNotFound(content.error())) {
    return Errorf("while reading current themes list: %w", content.error());
  }
  Status created = WriteFile(path, "", kRegistryMode);
  if (!created.ok()) return Errorf("while creating current themes list file: %w", created.error());
  return ThemeRecords{};
}

}  // namespace

Result<std::map<std::string, std::string>> CurrentThemeByProfile() {
  std::optional<FileLock> lock = lockRegistry();
  Result<ThemeRecords> records = readRegistry();
  if (!records.ok()) return records.error();
  return ThemesOf(*records);
}

Result<std::optional<ThemeRecords>> RecordedCurrentThemes() {
  std::optional<FileLock> lock = lockRegistry();
  Result<ThemeRecords> records = readRegistry(true);
  if (records.ok()) return std::optional<ThemeRecords>(std::move(*records));
  if (IsNotFound(records.error().root())) return std::optional<ThemeRecords>();
  return records.error();
}

namespace {

// Reads, changes and rewrites the registry under its lock, together with
// the files of `together`.
Status changeRegistry(const std::function<void(ThemeRecords&)>& change,
                      std::vector<AtomicFile> together = {}, size_t* replaced = nullptr) {
  if (replaced) *replaced = 0;
  std::optional<FileLock> lock = lockRegistry();
  Result<ThemeRecords> registry = readRegistry();
  if (!registry.ok()) return registry.error();
  change(*registry);

  // Replace the file whole, so that a reader never sees half of it; when it
  // is a symbolic link, the file it points to is replaced.
  std::string path = registryPath();
  Result<std::string> target = RealPath(path);
  together.insert(together.begin(),
                  AtomicFile{.path = target.ok() ? *target : path,
                             .data = registry->empty() ? std::string() : EncodeRecords(*registry),
                             .mode = kRegistryMode});
  Status written = AtomicWriteFiles(together, replaced);
  if (!written.ok()) return Errorf("while writing new contents: %w", written.error());
  return {};
}

}  // namespace

Status RegisterCurrentTheme(const std::string& profileFullName, const std::string& themeReference,
                            const std::string& variant) {
  return changeRegistry([&](auto& registry) {
    registry[profileFullName] = {.theme = themeReference, .variant = variant};
  });
}

Status RegisterCurrentThemes(const ThemeRecords& records, std::vector<AtomicFile> together,
                             size_t* replaced) {
  return changeRegistry(
      [&](auto& registry) {
        for (const auto& [key, record] : records) registry[key] = record;
      },
      std::move(together), replaced);
}

Status ForgetCurrentTheme(const std::string& profileFullName) {
  return changeRegistry([&](auto& registry) { registry.erase(profileFullName); });
}

Status RekeyCurrentThemes(const std::map<std::string, std::string>& moves) {
  return changeRegistry([&](auto& registry) {
    for (const auto& [from, to] : moves) {
      auto found = registry.find(from);
      if (found == registry.end()) continue;
      if (!registry.contains(to)) registry[to] = found->second;
      registry.erase(found);
    }
  });
}

}  // namespace velum
