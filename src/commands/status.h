// velum status: what velum installed into each profile, and whether it is
// still current.
#pragma once

#include "base/error.h"
#include "cli/options.h"

namespace velum {

// For every profile of the profiles folder that has a record: the theme and
// variant, where the installed copy came from (address, branch, commit),
// when it was installed, whether the profile's Firefox is inside the theme's
// range, whether the remote moved since (the remotes listed all at once;
// --offline skips them) and whether chrome/ and user.js were changed by
// hand. A remote that cannot be reached is a warning in its row; the command
// succeeds.
Status RunCommandStatus(const Options& options);

}  // namespace velum
