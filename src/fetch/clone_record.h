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

// What a theme fetched as an archive holds: the commit fetched and, when it
// was asked for by name, its branch (".git/velum-commit"). An archive has no
// repository of its own to ask.
struct FetchedCommit {
  std::string commit;
  std::string branch;
};
Status WriteFetchedCommit(const std::string& folder, const FetchedCommit& fetched);
// Nothing when the folder holds no such record.
std::optional<FetchedCommit> ReadFetchedCommit(const std::string& folder);

// Whether the folder's ".git" is velum's record alone, not a repository.
bool HoldsRecordOnly(const std::string& folder);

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
