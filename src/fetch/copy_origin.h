// Where an installed copy of a theme came from: its address and, for a Git
// clone, the branch and commit it holds.
#pragma once

#include <string>

namespace velum {

struct CopyOrigin {
  std::string address;
  std::string branch;     // empty when unknown or not on a branch
  std::string commit;     // empty when the folder is not a Git clone
  std::string committed;  // the commit's date, "YYYY-MM-DD"; empty when unknown
};

// The origin of the theme folder `folder` (a cache folder, or a local one);
// `address` stands in when the folder records none.
CopyOrigin OriginOfCopy(const std::string& folder, const std::string& address);

}  // namespace velum
