// Asking several Git remotes at once where their branches are now
// (`git ls-remote`, one listing per remote, all running at the same time;
// without git, each remote's smart-HTTP listing in turn).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "base/error.h"

namespace velum {

// Each address's listing (git's "COMMIT<TAB>REF" lines), or why it could not
// be had (without git: each remote's smart-HTTP listing, see
// repository_archive.h). A remote that gives no answer within the transfer limits (see
// transfer_watch.h) fails.
std::map<std::string, Result<std::string>> ListRemotes(const std::vector<std::string>& addresses);

// The commit the listing gives for `branch` (refs/heads/BRANCH), or for the
// remote's HEAD when `branch` is empty; empty when it holds none.
std::string CommitInListing(const std::string& listing, const std::string& branch);

}  // namespace velum
