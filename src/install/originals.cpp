#include "install/originals.h"

#include "base/paths.h"
#include "install/staging.h"
#include "platform/fs.h"

namespace velum {

namespace {

constexpr const char* kPuttingBack = "before-velum.putting-back";
constexpr const char* kSetAside = "velum-theme.set-aside";
// The profile's entries that are kept, in the order they are handled.
constexpr const char* kEntries[] = {"chrome", "user.js", "chrome.bak", "user.js.bak"};
// The entries that an older velum kept under their own names.
constexpr const char* kOlderKept[] = {"chrome", "user.js"};
constexpr const char* kOlderSuffix = ".before-velum";

bool exists(const std::string& path) {
  auto kind = LstatPath(path);
  return !kind.ok() || *kind != FileKind::Missing;
}

std::string in(const std::string& folder, const std::string& name) {
  return JoinPaths(folder, name);
}

// Moves copies kept by an older velum into the unit. The older copies told
// nothing about what was missing; the unit made from them tells the same.
Status adoptOlderCopies(const std::string& profile) {
  const std::string unit = in(profile, kKeptOriginalsFolder);
  for (const char* name : kOlderKept) {
    std::string older = in(profile, std::string(name) + kOlderSuffix);
    if (!exists(older) || exists(in(unit, name))) continue;
    if (Status s = MakeDirs(unit, 0755); !s.ok()) return s;
    if (Status s = RenameNoReplace(older, in(unit, name)); !s.ok()) return s;
  }
  return {};
}

// Step 1 and 2: the profile's current entries go aside, then the unit
// becomes the putting back under way.
Status setAside(const std::string& profile) {
  const std::string aside = in(profile, kSetAside);
  if (Status s = MakeDirs(aside, 0755); !s.ok()) return s;
  for (const char* name : kEntries) {
    std::string live = in(profile, name);
    if (!exists(live)) continue;
    // What an earlier, stopped attempt set aside is velum's own (the user's
    // originals are in the unit): the newer entry takes its place.
    if (Status s = RemoveAll(in(aside, name)); !s.ok()) return s;
    if (Status s = RenamePath(live, in(aside, name)); !s.ok()) {
      return Errorf("while setting %s aside: %w", name, s.error());
    }
  }
  return RenameNoReplace(in(profile, kKeptOriginalsFolder), in(profile, kPuttingBack));
}

// Step 3: the kept entries come back; the set-aside chrome and user.js
// become the backups where the user had none.
Status bringBack(const std::string& profile) {
  const std::string unit = in(profile, kPuttingBack);
  for (const char* name : kEntries) {
    std::string kept = in(unit, name);
    if (!exists(kept)) continue;
    if (Status s = RenameNoReplace(kept, in(profile, name)); !s.ok()) {
      return Errorf("while putting back the original %s: %w", name, s.error());
    }
  }
  const std::string aside = in(profile, kSetAside);
  for (const char* name : {"chrome", "user.js"}) {
    std::string from = in(aside, name);
    std::string backup = in(profile, std::string(name) + ".bak");
    if (!exists(from) || exists(backup)) continue;
    if (Status s = RenameNoReplace(from, backup); !s.ok()) {
      return Errorf("while backing up %s: %w", name, s.error());
    }
  }
  return RemoveAll(aside);
}

}  // namespace

Result<KeptOriginals> KeepOriginals(const std::string& profilePath) {
  if (exists(in(profilePath, kPuttingBack))) {
    if (Status s = PutOriginalsBack(profilePath); !s.ok()) return s.error();
    if (Status s = FinishPuttingBack(profilePath); !s.ok()) return s.error();
  }
  if (HasKeptOriginals(profilePath)) return KeptOriginals{};

  auto temporary = MakeProfileTemporary(profilePath);
  if (!temporary.ok()) return temporary.error();
  Status s;
  for (const char* name : kEntries) {
    std::string live = in(profilePath, name);
    if (!exists(live)) continue;
    s = CopyTree(live, in(*temporary, name));
    if (!s.ok()) break;
  }
  if (s.ok()) s = RenameNoReplace(*temporary, in(profilePath, kKeptOriginalsFolder));
  if (!s.ok()) {
    (void)RemoveAll(*temporary);
    return Errorf("while keeping the originals: %w", s.error());
  }
  return KeptOriginals{.made = true};
}

Status DropKeptOriginals(const std::string& profilePath, const KeptOriginals& kept) {
  if (!kept.made) return {};
  return RemoveAll(in(profilePath, kKeptOriginalsFolder));
}

bool HasKeptOriginals(const std::string& profilePath) {
  if (exists(in(profilePath, kKeptOriginalsFolder)) || exists(in(profilePath, kPuttingBack))) {
    return true;
  }
  for (const char* name : kOlderKept) {
    if (exists(in(profilePath, std::string(name) + kOlderSuffix))) return true;
  }
  return false;
}

Status PutOriginalsBack(const std::string& profilePath) {
  if (!exists(in(profilePath, kPuttingBack))) {
    if (Status s = adoptOlderCopies(profilePath); !s.ok()) {
      return Errorf("while taking in the originals kept by an older velum: %w", s.error());
    }
    if (!exists(in(profilePath, kKeptOriginalsFolder))) return {};
    if (Status s = setAside(profilePath); !s.ok()) return s;
  }
  return bringBack(profilePath);
}

Status FinishPuttingBack(const std::string& profilePath) {
  const std::string unit = in(profilePath, kPuttingBack);
  auto left = ListDir(unit);
  if (!left.ok()) return IsNotFound(left.error()) ? Status{} : Status(left.error());
  // Only an emptied unit goes: a kept entry still in it is the user's.
  if (!left->empty()) {
    return Errorf("couldn't finish putting back the originals: %s still holds %s", unit,
                  left->front());
  }
  return RemoveAll(unit);
}

}  // namespace velum
