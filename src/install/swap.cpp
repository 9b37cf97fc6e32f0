/*
 * Exchanges a profile's chrome and user.js for staged ones purely by renames. The calls go
 * MoveOldChromeOut, MoveNewIn, then either Commit or RollBack. Each rename that succeeds sets its
 * flag in ProfileSwap, and RollBack reverses only what is flagged, so it can follow a step that
 * failed halfway.
 */
#include "install/swap.h"

#include <cerrno>

#include "base/paths.h"
#include "platform/fs.h"

namespace velum {

namespace {

// The link itself is examined, so a dangling symlink counts as existing. So does a path that
// cannot be examined, rather than being taken for a free name.
bool exists(const std::string& path) {
  auto kind = LstatPath(path);
  return !kind.ok() || *kind != FileKind::Missing;
}

// The four places where one entry, chrome or user.js, can stand during a swap.
struct Names {
  std::string live, backup, parked, staged;
};

Names chromeNames(const ProfileSwap& swap) {
  const std::string& p = swap.staged.profile;
  return {JoinPaths(p, "chrome"), JoinPaths(p, "chrome.bak"),
          JoinPaths(swap.staged.folder, "old-chrome.bak"), swap.staged.chrome()};
}

Names userJSNames(const ProfileSwap& swap) {
  const std::string& p = swap.staged.profile;
  return {JoinPaths(p, "user.js"), JoinPaths(p, "user.js.bak"),
          JoinPaths(swap.staged.folder, "old-user.js.bak"), swap.staged.userJS()};
}

// live → backup, parking an existing backup first.
Status moveOut(const Names& n, bool& parked, bool& out) {
  // With nothing to move out, an existing backup stays where it is instead of being parked.
  if (!exists(n.live)) return {};
  if (exists(n.backup)) {
    // The flag follows its rename at once. If the next rename fails, parked is true and out is
    // false, and moveBack returns just the old backup.
    if (Status s = RenamePath(n.backup, n.parked); !s.ok()) return s;
    parked = true;
  }
  if (Status s = RenamePath(n.live, n.backup); !s.ok()) return s;
  out = true;
  return {};
}

// The reverse of moveOut and of bringing the staged entry in.
Status moveBack(const Names& n, bool& in, bool& out, bool& parked, bool removeNewcomer) {
  Status first;
  // Keeps the first error only, while the remaining renames are still tried.
  auto note = [&](Status s) {
    if (!s.ok() && first.ok()) first = s;
  };
  // The order matters: the live name must be vacated before the backup can return to it, and the
  // backup name before the parked one can.
  if (in) {
    note(RenamePath(n.live, n.staged));
    in = false;
  } else if (removeNewcomer && exists(n.live)) {
    // The staged entry was not brought in and may still hold its own name, hence the suffix.
    note(RenamePath(n.live, n.staged + ".newcomer"));
  }
  if (out) {
    note(RenameNoReplace(n.backup, n.live));
    out = false;
  }
  if (parked) {
    note(RenameNoReplace(n.parked, n.backup));
    parked = false;
  }
  return first;
}

}  // namespace

Status MoveOldChromeOut(ProfileSwap& swap) {
  Names n = chromeNames(swap);
  swap.started = true;
  // Read before the move, so that RollBack can tell a hook's new folder from the profile's own
  // chrome whose move failed and which must stay.
  swap.hadChrome = exists(n.live);
  Status s = moveOut(n, swap.parkedChromeBackup, swap.chromeOut);
  if (!s.ok()) return Errorf("while backing up chrome directory: %w", s.error());
  return {};
}

Status MoveNewIn(ProfileSwap& swap) {
  Names chrome = chromeNames(swap);
  // Checked first for the sake of its error text; the rename below still refuses a folder that
  // appears after this check.
  if (exists(chrome.live)) return SystemError("mkdir", chrome.live, EEXIST);
  if (Status s = RenameNoReplace(chrome.staged, chrome.live); !s.ok()) return s;
  swap.chromeIn = true;

  Names userJS = userJSNames(swap);
  const std::string target = userJS.live;
  if (Status s = moveOut(userJS, swap.parkedUserJSBackup, swap.userJSOut); !s.ok()) {
    return Errorf("couldn't install user.js: while creating backup of %s: %w", target, s.error());
  }
  if (exists(userJS.staged)) {
    if (Status s = RenameNoReplace(userJS.staged, userJS.live); !s.ok()) {
      return Errorf("couldn't install user.js: %w", s.error());
    }
    swap.userJSIn = true;
  }
  return {};
}

Status RollBack(ProfileSwap& swap) {
  // A chrome folder that is neither the profile's old one nor the staged
  // one was made meanwhile (by a hook): it goes with the staging folder.
  bool newcomer = swap.started && !swap.chromeIn && (swap.chromeOut || !swap.hadChrome);
  // user.js came in last, so it goes back first. It has no newcomer handling: a file found there
  // without a flag is left alone.
  Status first =
      moveBack(userJSNames(swap), swap.userJSIn, swap.userJSOut, swap.parkedUserJSBackup, false);
  Status chrome =
      moveBack(chromeNames(swap), swap.chromeIn, swap.chromeOut, swap.parkedChromeBackup, newcomer);
  if (first.ok()) first = chrome;
  Status removed = DiscardStaging(swap.staged);
  if (first.ok()) first = removed;
  return first;
}

Status Commit(ProfileSwap& swap) {
  return DiscardStaging(swap.staged);
}

}  // namespace velum
