// profiles.ini and installs.ini: the list of profiles that Firefox itself
// reads, and the profile each installation of Firefox starts with.
#pragma once

#include <string>
#include <vector>

#include "base/error.h"
#include "firefox/profiles.h"

namespace velum {

// The profiles that the text of profiles.ini lists, each [ProfileN] section
// with its Name, Path and IsRelative (a relative Path lies in `root`, the
// folder that holds profiles.ini). `installsIni` is the text of installs.ini
// beside it, empty when there is none.
//
// The default profile is the one named by Default= of the first install
// section (in file order) that names a listed profile: the sections of
// installs.ini, else the [Install...] sections of profiles.ini; failing
// those, the profile marked Default=1. It comes first, marked IsDefault; the
// others follow in the order of the file. A profile listed twice counts once.
//
// A text that is not an INI file (a line that is neither a [section], a
// KEY=VALUE pair, a comment nor blank), or a profile section without a Path,
// is an error.
Result<std::vector<FirefoxProfile>> ParseProfilesIni(const std::string& profilesIni,
                                                     const std::string& installsIni,
                                                     const std::string& root);

// The default profile of every install section (those of installs.ini, else
// the [Install...] sections of profiles.ini), as paths: each installation
// of a browser sharing one profiles.ini (Firefox, its Developer Edition, its
// Nightly) starts with its own. Text that cannot be read gives none.
std::vector<std::string> InstallDefaultPaths(const std::string& profilesIni,
                                             const std::string& installsIni,
                                             const std::string& root);

}  // namespace velum
