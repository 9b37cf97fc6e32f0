// Finding Firefox profile folders.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/error.h"
#include "firefox/browsers.h"
#include "firefox/profiles.h"

namespace velum {

// The usual profiles folder for the operating system ("linux", "macos",
// "windows").
Result<std::string> DefaultProfilesDir(const std::string& osName);

// The places where the known browsers keep their profile lists on the
// system (see BrowserFolders), Firefox's first, in the order they are looked
// at.
Result<std::vector<FirefoxFolder>> FirefoxFolders(const std::string& osName);

// The profiles to offer. Without profilesDir, the browsers' own lists: the
// profiles.ini of every one of FirefoxFolders that has one (see
// profiles_ini.h), grouped by browser in the order of KnownBrowsers, the
// profile each installation starts with first in its group; listed folders
// that do not exist are left out. With profilesDir, or without a readable
// profiles.ini that lists a profile, the folder scan (below), each profile
// known by its folder. A profiles.ini that cannot be parsed is a warning,
// then the folder scan. `browsers` (ids), when not empty, keeps the profiles
// of those browsers only.
Result<std::vector<FirefoxProfile>> ListProfiles(const std::string& osName,
                                                 const std::optional<std::string>& profilesDir,
                                                 const std::vector<std::string>& browsers = {});

// The record of the profile at `path`: as its browser lists it when one
// does (the same folder, however the path is written), else known by its
// folder, its browser the one whose folder holds it.
FirefoxProfile ProfileAt(const std::string& osName, const std::string& path);

// The folder of the profile that Firefox's own list (profiles.ini) calls
// `name`; nothing when it names none, or when the default profiles folder
// holds a folder of that name (a folder name wins).
std::optional<std::string> ProfileNamedInFirefox(const std::string& osName,
                                                 const std::string& name);

// The paths of ListProfiles, in its order.
Result<std::vector<std::string>> ProfilePaths(const std::string& osName,
                                              const std::optional<std::string>& profilesDir,
                                              const std::vector<std::string>& browsers = {});

// An existing folder named as a profile must look like one: Firefox has
// written a prefs.js or a times.json in it, or its profiles.ini lists it.
// Anything else is refused before velum writes into it. A missing folder
// passes (the installation reports it).
Status CheckProfileFolder(const std::string& osName, const std::string& path);

// The folder scan: the folders inside profilesDir (or the default folder
// when none is given) named like profiles, in byte order of their names.
Result<std::vector<std::string>> ScanProfileFolders(const std::string& osName,
                                                    const std::optional<std::string>& profilesDir);

// What to say when ProfilePaths found no profile: where it looked, and what
// to do about it.
Error NoProfileFound(const std::string& osName, const std::optional<std::string>& profilesDir);

}  // namespace velum
