// Git repositories without git: the references listed through the remote's
// smart-HTTP endpoint, and the files fetched as the forge's zip archive of
// the wanted commit (GitHub, GitLab, Gitea, Forgejo, Codeberg; see forge.h).
// Requests go to the address as the user's insteadOf rules rewrite it, while
// the forge is told by the address as written.
#pragma once

#include <optional>
#include <string>

#include "base/error.h"
#include "theme/manifest.h"

namespace velum {

// Lists the repository at `address` with
// "GET ADDRESS/info/refs?service=git-upload-pack". True when a repository
// answered (its listing is kept for the download that follows); false when
// none did (a missing page, a server that is not git, no connection). An
// error for Ctrl-C, a server that never answers, and an address only git can
// reach (git://, ssh).
Result<bool> ListRepositoryOverHttp(const std::string& address);

// The repository's references as `git ls-remote` lists them, read over
// smart HTTP (a fresh listing each time); an error when no repository
// answers.
Result<std::string> ListingOverHttp(const std::string& address);

// DownloadRepository's counterpart without git: the same theme root, the
// same record of the remote's listing (a later fetch of an unchanged remote
// reuses the cached copy, whichever way it was made), the branch, commit or
// tag the manifest asks for, and the archive's single top folder dropped.
// Submodules come the same way, as their forge's archive of the commit the
// repository records for them (read over smart HTTP, see upload_pack.h),
// placed at their paths, and theirs likewise. Addresses outside the known
// forges, the theme's or a submodule's, fail with an error saying git is
// needed.
Result<Manifest> DownloadRepositoryArchive(const std::string& address, const std::string& tempDir,
                                           const std::string& cacheDir,
                                           const std::optional<Manifest>& manifest = std::nullopt,
                                           const std::string& branch = "");

}  // namespace velum
