#pragma once

#include <string>

#include "base/error.h"
#include "cli/options.h"

namespace velum {

// Writes a manifest skeleton, velum.yaml, into the working folder, named
// after the folder's Git remote (or the folder itself).
Status RunCommandInit(const Options& options);

// The address of the remote named origin of the repository around the
// working folder; empty (after a warning) when there is none.
std::string getCurrentRepoRemote();

// The ten lines of the skeleton.
std::string ManifestSkeleton(const std::string& name, const std::string& download);

}  // namespace velum
