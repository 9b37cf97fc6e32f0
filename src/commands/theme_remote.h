// Where an installed theme stands against its remote: the one rule that
// `velum status` reports and `velum update` acts on.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/error.h"
#include "state/install_record.h"
#include "theme/revisions.h"

namespace velum {

struct RemoteVerdict {
  enum class Kind {
    Untracked,    // not a copy of a repository (a zip archive, a local folder)
    Pinned,       // the theme asks for a tag or a commit: it stays there
    Unreachable,  // the remote could not be asked
    Gone,         // the remote no longer has the branch
    Current,      // the remote's branch is at the installed commit
    Behind,       // the remote's branch moved on
  };
  Kind kind = Kind::Untracked;
  std::string now;     // Behind: the commit the remote's branch is at
  std::string reason;  // Unreachable: why
  // For a theme with a revision per Firefox release: the one that fits the
  // profile's Firefox now (Current and Behind).
  std::optional<RevisionChoice> revision;
};

// Whether the installed copy is one a remote can be asked about.
bool FollowsRemote(const InstallRecord& installed);

// The remotes to ask about the installations, each once, in order.
std::vector<std::string> RemotesToAsk(const std::vector<InstallRecord>& installed);

// The installation against its remote's listing (from ListRemotes). A theme
// with a revision per Firefox release is behind when another revision fits
// the profile's Firefox (`firefoxMajor`, 0 when unknown) or when its
// revision moved.
RemoteVerdict CompareWithRemote(const InstallRecord& installed,
                                const std::map<std::string, Result<std::string>>& listings,
                                int64_t firefoxMajor = 0);

// The Firefox release of the profile (0 when unknown).
int64_t FirefoxMajorOf(const std::string& profilePath);

// "its default branch" or "branch NAME", for messages.
std::string BranchWords(const InstallRecord& installed);

// A commit by its first `digits` digits, control characters made visible.
std::string ShortCommit(const std::string& commit, size_t digits = 7);

}  // namespace velum
