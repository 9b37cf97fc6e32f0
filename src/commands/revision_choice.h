// For a theme that publishes a revision per Firefox release: which revision
// each target profile gets, fetched into a cache folder of its own.
#pragma once

#include <string>
#include <vector>

#include "base/error.h"
#include "theme/manifest.h"
#include "theme/revisions.h"

namespace velum {

struct RevisionGroup {
  RevisionChoice choice;           // choice.name empty: the theme as fetched
  std::vector<std::string> paths;  // the profiles that get it, in the order given
  Manifest manifest;               // what to install them from
};

// One group per revision, in the order of the profiles. Without a
// `revisions` scheme, for a reference that names a branch, tag or commit
// itself (`explicitRef`), or when the remote can't be listed, every profile
// gets `manifest` as it is. Says in a step line at `level` which revision
// each group gets and why.
Result<std::vector<RevisionGroup>> GroupByRevision(const Manifest& manifest,
                                                   const std::string& address, bool explicitRef,
                                                   const std::vector<std::string>& paths,
                                                   bool fresh, int level);

}  // namespace velum
