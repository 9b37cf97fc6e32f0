// Bringing a theme that lives in a Git repository into the cache, and the
// branch, commit and tag switches done in a clone.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/error.h"
#include "platform/process.h"
#include "theme/manifest.h"

namespace velum {

// Runs git (found on PATH) with the arguments in `workdir` (empty: the
// current folder), output and errors captured together. Git never asks on the
// terminal: a repository that wants a user name fails instead of waiting.
// Commands that reach a remote (clone, fetch, ls-remote, submodule) show
// git's progress on the progress line and give up on a server that does not
// answer or stops sending (see TransferWatch); the listing of a remote's
// references is kept for the download of the same address that follows.
// Whether repositories are listed and cloned with git: it is on PATH and
// VELUM_GIT is not "none". Otherwise forge archives over HTTP stand in (see
// repository_archive.h).
bool GitAvailable();
// Why git is not used, for messages ("git is not on PATH").
std::string WhyNoGit();

ProcessResult RunGit(const std::vector<std::string>& args, const std::string& workdir = "");

// Clones `address` into `tempDir` (on `branch` when no manifest is given)
// without the blobs of older commits, reads its velum.yaml unless `manifest`
// is given (a clone without one gets a manifest inferred from its layout),
// checks out the branch, commit and tag the manifest asks for, fetches
// submodules and moves the clone to the manifest's DownloadedTo (replacing
// an older copy, whose objects the clone borrows). Without a manifest or a
// branch, a cached clone of the same address whose remote has not changed
// since is returned as it is.
Result<Manifest> DownloadRepository(const std::string& address, const std::string& tempDir,
                                    const std::string& cacheDir,
                                    const std::optional<Manifest>& manifest = std::nullopt,
                                    const std::string& branch = "");

Status SwitchGitBranch(const std::string& branch, const std::string& folder);
Status SwitchGitCommit(const std::string& commit, const std::string& folder);
Status SwitchGitTag(const std::string& tag, const std::string& folder);

}  // namespace velum
