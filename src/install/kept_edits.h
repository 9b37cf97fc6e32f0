// Changes made by hand to a profile's theme files, kept before velum
// replaces them: each time in a new folder velum-edits/STAMP of the profile
// (STAMP the UTC time, "2026-12-18T063012Z", numbered when two keepings fall
// in one second), holding copies of the profile's chrome folder and user.js
// as they were. The folder is built under a temporary name and renamed when
// whole, so it is either complete or not there; velum never changes or
// removes it afterwards.
#pragma once

#include <string>
#include <vector>

#include "base/error.h"

namespace velum {

inline constexpr const char* kKeptEditsFolder = "velum-edits";

// Copies the profile's chrome folder and user.js (those it has) into a new
// dated folder below velum-edits; returns that folder's path.
Result<std::string> KeepEdits(const std::string& profilePath, const std::string& stamp);

// The dated folders of kept edits in the profile, oldest first.
std::vector<std::string> KeptEditFolders(const std::string& profilePath);

// A UTC timestamp as a folder name that every system accepts:
// "2026-12-18T06:30:12Z" becomes "2026-12-18T063012Z".
std::string StampForFolder(const std::string& utcTimestamp);

}  // namespace velum
