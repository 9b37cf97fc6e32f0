#include "commands/profile_records.h"

#include "commands/dispatch.h"
#include "console/printers.h"
#include "firefox/browsers.h"
#include "firefox/profile_folders.h"
#include "platform/env.h"
#include "state/record_keys.h"

namespace velum {

Result<std::vector<std::string>> ChosenBrowsers(const Options& options) {
  return BrowsersNamed(options.Text("--browser"));
}

FirefoxProfile ShownProfile(const std::string& path) {
  return ProfileAt(OSName(), path);
}

void AdoptOldRecords(const Options& options, const std::vector<std::string>& targets) {
  auto known = [&] {
    std::vector<std::string> paths = targets;
    if (auto listed = ProfilePaths(OSName(), std::nullopt); listed.ok()) {
      paths.insert(paths.end(), listed->begin(), listed->end());
    }
    if (!options.Text("--profiles-dir").empty()) {
      if (auto listed = ProfilePaths(OSName(), options.Text("--profiles-dir")); listed.ok()) {
        paths.insert(paths.end(), listed->begin(), listed->end());
      }
    }
    return paths;
  };
  auto adopted = AdoptFolderNameRecords(known);
  if (!adopted.ok()) {
    warn("Couldn't move the records of an earlier velum to their profiles: %s",
         adopted.error().text());
    return;
  }
  for (const auto& name : adopted->ambiguous) {
    warn(
        "An earlier velum recorded a theme for the profile folder %s, and several profiles have "
        "a folder of that name: the record is applied to none of them. Run velum use for the "
        "profile it belongs to.",
        name);
  }
}

Error NothingDone(const std::string& message) {
  return Error(message, kNothingDone);
}

}  // namespace velum
