#include "commands/profile_choice.h"

#include <optional>

#include "base/paths.h"
#include "base/text.h"
#include "commands/compatibility_report.h"
#include "commands/vim_mode.h"
#include "console/printers.h"
#include "firefox/profile_folders.h"
#include "firefox/profiles.h"
#include "platform/name_folding.h"
#include "platform/terminal.h"

namespace velum {

namespace {

// --profiles: entries in order, empty ones ignored; a relative entry lies in
// the profiles folder (--profiles-dir, else the default one), as the usage
// text promises.
Result<std::vector<std::string>> profilesFromOption(const Options& options,
                                                    const std::string& osName) {
  std::vector<std::string> paths;
  std::string profilesDir = options.Text("--profiles-dir");
  for (const auto& entry : Split(options.Text("--profiles"), ",")) {
    if (entry.empty()) continue;
    if (IsAbsolutePath(entry)) {
      paths.push_back(entry);
      continue;
    }
    if (profilesDir.empty()) {
      // A name Firefox shows for a profile, when no folder of the profiles
      // folder has that name.
      if (auto named = ProfileNamedInFirefox(osName, entry)) {
        paths.push_back(*named);
        continue;
      }
      auto dir = DefaultProfilesDir(osName);
      if (!dir.ok()) {
        return Errorf(
            "couldn't get profile directories: %w",
            Errorf("couldn't get the profiles folder: %w. Try to use --profiles-dir", dir.error()));
      }
      profilesDir = *dir;
    }
    paths.push_back(JoinPaths(profilesDir, entry));
  }
  return paths;
}

}  // namespace

Result<TargetProfiles> chooseTargetProfiles(const Options& options, const Manifest& manifest,
                                            int level, const std::string& osName,
                                            const std::string& heading) {
  TargetProfiles targets;
  if (!options.Text("--profiles").empty()) {
    auto paths = profilesFromOption(options, osName);
    if (!paths.ok()) return paths.error();
    for (auto& path : *paths) {
      if (Status s = CheckProfileFolder(osName, path); !s.ok()) return s.error();
      // Where the file system takes names in any letter case, the profile is
      // known by its folder's own name: named in another case, it is still
      // the one profile.
      path = SpellingOnDisk(path);
    }
    targets.paths = std::move(*paths);
    return targets;
  }

  lic(kBullet, level, "Getting profiles");
  std::optional<std::string> profilesDir;
  if (!options.Text("--profiles-dir").empty()) profilesDir = options.Text("--profiles-dir");
  auto listed = ListProfiles(osName, profilesDir);
  if (!listed.ok()) return Errorf("couldn't get profile directories: %w", listed.error());
  // Nothing to choose from is not a choice of nothing.
  if (listed->empty()) return NoProfileFound(osName, profilesDir);

  if (!manifest.FirefoxVersion.empty()) {
    Status reported = reportIncompatibleProfiles(manifest, *listed, level);
    if (!reported.ok()) return reported.error();
  }

  if (options.Bool("--all-profiles")) {
    lic(kBullet, level, "Selecting all profiles");
    for (const FirefoxProfile& profile : *listed) targets.paths.push_back(profile.Path);
    return targets;
  }

  // Without a terminal there is no one to choose: ending quietly would look
  // like success.
  if (!StdinIsTerminal()) {
    return Error(
        "no profile chosen: without a terminal, name the profiles with --profiles=PATHS or "
        "choose all of them with --all-profiles (-a)");
  }
  lic(kBullet, level, "%s", heading);
  // Firefox's names; the profile Firefox starts with comes first, ticked.
  std::vector<std::string> choices;
  std::vector<bool> ticked;
  for (const FirefoxProfile& profile : *listed) {
    choices.push_back(profile.String());
    ticked.push_back(profile.IsDefault);
  }
  for (const auto& chosen : AskMultiSelect("Select profiles", choices, VimModeEnabled(), ticked)) {
    targets.paths.push_back(FirefoxProfileFromDisplayString(chosen, *listed).Path);
  }
  targets.noneSelected = targets.paths.empty();
  return targets;
}

}  // namespace velum
