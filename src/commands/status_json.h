// velum status --json: the facts the status lines show, for scripts. The
// fields are documented in README.md ("velum status --json") and stay stable:
// new ones may be added, none is renamed or changes its meaning.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/error.h"
#include "state/install_record.h"
#include "state/registry_codec.h"
#include "theme/catalog.h"

namespace velum {

// What status knows of one profile with a recorded theme.
struct StatusEntry {
  std::string path;         // the profile folder, absolute
  std::string browser = "firefox";  // the browser the profile belongs to (--browser's name)
  std::string folder;       // its folder name
  std::string firefoxName;  // Firefox's name of the profile; empty when it has none
  ThemeRecord record;
  std::string title;                               // the theme's name as shown
  std::optional<InstallRecord> installed;          // of the same theme and variant
  std::string firefoxVersion;                      // empty when unknown
  std::optional<bool> insideRange;                 // nothing: no range or no version
  std::string state;                               // see RemoteState
  std::string remoteCommit;                        // the remote's commit now, when known
  std::string remoteError;                         // why the remote could not be asked
  std::optional<std::vector<std::string>> edited;  // files changed by hand
};

// How the installed copy stands against its remote: "current" (the remote
// is at the installed commit), "behind" (it moved on), "missing" (it no
// longer has the branch), "unreachable" (it could not be asked), "pinned"
// (the theme asks for a tag or commit), "unchecked" (--offline, or the copy
// is no Git clone) or "unrecorded" (installed by an earlier velum that kept
// no record).
void FillRemoteState(StatusEntry& entry, bool offline,
                     const std::map<std::string, Result<std::string>>& listings);

// The document: {"profiles": [...]} with one object per entry.
std::string StatusJson(const std::vector<StatusEntry>& entries);

}  // namespace velum
