// The listings of remotes' references made during this run, by address, so
// that the resolution of an address, the check for updates and the download
// that follows ask the remote once between them.
#pragma once

#include <optional>
#include <string>

namespace velum {

// The listing kept for `address` ("COMMIT<TAB>REF" lines, as `git ls-remote`
// gives them); nothing when it was not listed in this run.
std::optional<std::string> KeptListing(const std::string& address);

// Keeps the listing of `address` for the rest of the run.
void KeepListing(const std::string& address, const std::string& listing);

// Forgets every kept listing, as a new run starts without them.
void ForgetKeptListings();

}  // namespace velum
