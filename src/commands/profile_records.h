// What the commands share about naming profiles and finding their records.
#pragma once

#include <string>
#include <vector>

#include "base/error.h"
#include "cli/options.h"
#include "firefox/profiles.h"

namespace velum {

// The --browser list as browser ids (none: every browser), or the error for
// a name velum does not know.
Result<std::vector<std::string>> ChosenBrowsers(const Options& options);

// The profile at `path` as every command shows it (see FirefoxProfile's
// String): its browser, its name there and its folder.
FirefoxProfile ShownProfile(const std::string& path);

// Moves the records kept by folder name by earlier velums to the path of
// the profile they belong to, among the profiles listed (and `targets`);
// says so for a record that several profiles could own, which is applied to
// none. A failure is a warning: the records stay as they were.
void AdoptOldRecords(const Options& options, const std::vector<std::string>& targets = {});

// The failure of a command that had nothing to work on: `message` is said
// as it is, and the run ends with status 1.
Error NothingDone(const std::string& message);

}  // namespace velum
