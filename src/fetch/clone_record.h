// What a cached repository records about its remote, so that fetching the
// same address again can tell whether anything changed: the address and the
// remote's listing at the time (see ref_listing.h), in ".git/velum-origin"
// of the theme root. A clone and a theme fetched as a forge's archive keep
// the same record, so either way of fetching sees the other's copy.
#pragma once

#include <optional>
#include <string>

#include "base/error.h"
#include "theme/manifest.h"

namespace velum {

// Writes the record into the folder about to become a theme root.
Status WriteCloneRecord(const std::string& folder, const std::string& address,
                        const std::string& listing);

// A copy fetched as an archive records the commit it holds and the branch
// it was taken from (empty: the remote's default branch, or none), which a
// clone tells by itself.
Status WriteArchiveCommit(const std::string& folder, const std::string& commit,
                          const std::string& branch);
struct ArchiveCommit {
  std::string commit;
  std::string branch;
};
std::optional<ArchiveCommit> ReadArchiveCommit(const std::string& folder);

// The cached theme root (a theme's "_" folder) below `cacheDir` that was
// fetched from `address`; empty when there is none.
std::string CachedCloneOf(const std::string& cacheDir, const std::string& address);

// The cached theme of `address` when the remote's listing is still the one
// recorded with it, with its manifest (its velum.yaml, or one inferred from
// its layout); nothing otherwise.
std::optional<Manifest> UnchangedCachedTheme(const std::string& cacheDir,
                                             const std::string& address,
                                             const std::string& listing);

}  // namespace velum
