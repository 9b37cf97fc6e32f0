#include "state/locks.h"

#include <cerrno>
#include <cstdint>

#include "base/paths.h"
#include "console/printers.h"
#include "platform/signals.h"
#include "state/dirs.h"

namespace velum {

namespace {

constexpr const char* kLocksFolder = ".locks";

// 64-bit FNV-1a, as hexadecimal text.
std::string hashText(const std::string& text) {
  uint64_t h = 1469598103934665603ULL;
  for (unsigned char c : text) {
    h ^= c;
    h *= 1099511628211ULL;
  }
  std::string out(16, '0');
  for (int i = 15; i >= 0; --i, h >>= 4) out[static_cast<size_t>(i)] = "0123456789abcdef"[h & 15];
  return out;
}

Result<FileLock> acquire(const std::string& path, bool shared,
                         const std::function<void()>& onWait) {
  if (Status made = MakeDirs(DirName(path), 0700); !made.ok()) {
    return Errorf("couldn't create the lock folder: %w", made.error());
  }
  return FileLock::AcquireWaiting(path, shared, onWait, StopRequested);
}

}  // namespace

std::string ProfileLockPath(const std::string& profilePath) {
  auto real = RealPath(profilePath);
  std::string key = real.ok() ? *real : CleanPath(profilePath);
  std::string name = BaseName(key);
  // Keep the name short and plain; the hash tells folders apart.
  if (name.size() > 64) name.resize(64);
  for (char& c : name) {
    if (c == '/' || c == '\\' || c == ':') c = '_';
  }
  return ConfigDir({kLocksFolder, name + "-" + hashText(key) + ".lock"});
}

std::string CacheLockPath() {
  return ConfigDir({kLocksFolder, "cache.lock"});
}

Result<FileLock> LockProfile(const std::string& profilePath, int level) {
  return acquire(ProfileLockPath(profilePath), false, [&] {
    lic(kBullet, level, "[yellow]Waiting for another velum to finish with profile %s",
        BaseName(profilePath));
  });
}

Result<std::optional<FileLock>> TryLockProfile(const std::string& profilePath) {
  std::string path = ProfileLockPath(profilePath);
  if (Status made = MakeDirs(DirName(path), 0700); !made.ok()) {
    return Errorf("couldn't create the lock folder: %w", made.error());
  }
  // Held elsewhere: the first wait gives up at once.
  auto lock = FileLock::AcquireWaiting(path, false, nullptr,
                                       [] { return Status(Error("held", EWOULDBLOCK)); });
  if (lock.ok()) return std::optional<FileLock>(std::move(*lock));
  if (lock.error().code() == EWOULDBLOCK) return std::optional<FileLock>();
  return lock.error();
}

Result<FileLock> LockCache(bool exclusive) {
  return acquire(CacheLockPath(), !exclusive, [&] {
    lic(kBullet, 0, "[yellow]Waiting for another velum to finish with the cache");
  });
}

}  // namespace velum
