// The files velum leaves in a profile (everything below chrome/, and
// user.js) with a fingerprint of each, so that a later look can tell whether
// they are still the ones it installed.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace velum {

// Profile-relative path -> fingerprint. A symbolic link is fingerprinted by
// its target, a file too large to read by its size; what cannot be read at
// all counts as absent.
std::map<std::string, std::string> FingerprintInstalledFiles(const std::string& profilePath);

// The paths whose fingerprint differs between the two, or that only one of
// them holds, in order.
std::vector<std::string> ChangedFiles(const std::map<std::string, std::string>& installed,
                                      const std::map<std::string, std::string>& now);

}  // namespace velum
