#include "commands/profile_choice.h"

#include <algorithm>
#include <optional>

#include "base/paths.h"
#include "base/text.h"
#include "base/visible.h"
#include "commands/compatibility_report.h"
#include "commands/vim_mode.h"
#include "console/printers.h"
#include "firefox/browsers.h"
#include "firefox/profile_folders.h"
#include "firefox/profiles.h"
#include "platform/fs.h"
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

std::string lowered(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// The names of known profiles closest to `typed` (folder names and the
// names the browsers show), for a "did you mean".
std::vector<std::string> closestProfileNames(const std::string& typed,
                                             const std::vector<FirefoxProfile>& known) {
  const std::u32string wanted = ToCodePoints(lowered(typed));
  const size_t limit = std::max<size_t>(2, wanted.size() / 3);
  std::vector<std::pair<size_t, std::string>> scored;
  for (const FirefoxProfile& profile : known) {
    for (const std::string& name : {profile.FirefoxName, profile.FullName()}) {
      if (name.empty()) continue;
      size_t distance = Levenshtein(wanted, ToCodePoints(lowered(name)));
      if (distance > limit) continue;
      bool seen = false;
      for (const auto& [d, n] : scored) seen = seen || n == name;
      if (!seen) scored.emplace_back(distance, name);
    }
  }
  std::stable_sort(scored.begin(), scored.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::string> out;
  for (size_t i = 0; i < scored.size() && i < 3; ++i) out.push_back(scored[i].second);
  return out;
}

// Every --profiles entry must name an existing profile folder: a typo is
// refused, with the closest names, before anything is changed.
Status checkEntriesExist(const Options& options, const std::vector<std::string>& paths,
                         const std::string& osName) {
  std::vector<std::string> entries;
  for (const auto& entry : Split(options.Text("--profiles"), ",")) {
    if (!entry.empty()) entries.push_back(entry);
  }
  for (size_t i = 0; i < paths.size() && i < entries.size(); ++i) {
    if (IsDirectory(paths[i])) continue;
    std::vector<FirefoxProfile> known;
    if (auto listed = ListProfiles(osName, std::nullopt); listed.ok()) known = std::move(*listed);
    if (!options.Text("--profiles-dir").empty()) {
      if (auto listed = ListProfiles(osName, options.Text("--profiles-dir")); listed.ok()) {
        known.insert(known.end(), listed->begin(), listed->end());
      }
    }
    std::vector<std::string> closest = closestProfileNames(BaseName(entries[i]), known);
    for (auto& name : closest) name = VisibleText(name);
    if (closest.empty()) {
      return Errorf("no profile of any browser is named %q (no folder %s)", entries[i], paths[i]);
    }
    return Errorf("no profile of any browser is named %q. did you mean %s?", entries[i],
                  Join(closest, ", "));
  }
  return {};
}

}  // namespace

Result<TargetProfiles> chooseTargetProfiles(const Options& options, const Manifest& manifest,
                                            int level, const std::string& osName,
                                            const std::string& heading) {
  TargetProfiles targets;
  if (!options.Text("--profiles").empty()) {
    auto paths = profilesFromOption(options, osName);
    if (!paths.ok()) return paths.error();
    if (Status s = checkEntriesExist(options, *paths, osName); !s.ok()) return s.error();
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
  auto browsers = BrowsersNamed(options.Text("--browser"));
  if (!browsers.ok()) return browsers.error();
  auto listed = ListProfiles(osName, profilesDir, *browsers);
  if (!listed.ok()) return Errorf("couldn't get profile directories: %w", listed.error());
  // Nothing to choose from is not a choice of nothing.
  if (listed->empty()) {
    if (!browsers->empty()) {
      return Errorf("found no profile of %s: start it once to make one, or leave out --browser",
                    Join(*browsers, ", "));
    }
    return NoProfileFound(osName, profilesDir);
  }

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
  // Grouped by browser, each shown with its browser's name; the profile each
  // installed browser starts with comes first in its group, ticked.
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
