#include "commands/option_profiles.h"

#include <algorithm>

#include "base/paths.h"
#include "commands/firefox_defaults.h"
#include "commands/profile_choice.h"
#include "commands/profile_records.h"
#include "console/printers.h"
#include "firefox/prefs_edit.h"
#include "firefox/profile_folders.h"
#include "firefox/profiles.h"
#include "platform/env.h"
#include "platform/fs.h"
#include "state/record_keys.h"
#include "platform/terminal.h"
#include "state/registry.h"
#include "theme/theme_options.h"

namespace velum {

namespace {

constexpr size_t kMaxPrefsBytes = 64 * 1024 * 1024;

std::map<std::string, std::string> prefValuesOf(const std::string& path) {
  auto text = ReadRegularFile(path, kMaxPrefsBytes);
  if (!text.ok()) return {};
  return UserPrefValues(*text);
}

Result<std::vector<std::string>> quietProfilePaths(const Options& options) {
  if (!options.Text("--profiles").empty()) {
    auto targets = chooseTargetProfiles(options, Manifest{}, 0, OSName());
    if (!targets.ok()) return targets.error();
    return targets->paths;
  }
  std::optional<std::string> profilesDir;
  if (!options.Text("--profiles-dir").empty()) profilesDir = options.Text("--profiles-dir");
  auto browsers = ChosenBrowsers(options);
  if (!browsers.ok()) return browsers.error();
  auto listed = ProfilePaths(OSName(), profilesDir, *browsers);
  if (!listed.ok()) return Errorf("couldn't get profile directories: %w", listed.error());
  return *listed;
}

}  // namespace

OptionValueNow CurrentOptionValue(const ProfileThemeOptions& profile, const ThemeOption& option) {
  if (auto set = profile.chosen.values.find(option.name); set != profile.chosen.values.end()) {
    return {set->second, "velum"};
  }
  if (auto user = profile.userJSValues.find(option.name); user != profile.userJSValues.end()) {
    return {SettingFromPrefValue(user->second), "user.js"};
  }
  if (auto pref = profile.prefsValues.find(option.name); pref != profile.prefsValues.end()) {
    return {SettingFromPrefValue(pref->second), "prefs.js"};
  }
  if (auto own = profile.firefoxDefaults.find(option.name); own != profile.firefoxDefaults.end()) {
    return {SettingFromPrefValue(own->second), "firefox"};
  }
  return {};
}

void MarkFirefoxOptions(ProfileThemeOptions& profile,
                        const std::map<std::string, std::string>& defaults) {
  for (ThemeOption& option : profile.installed.options) {
    auto own = defaults.find(option.name);
    if (own == defaults.end()) continue;
    profile.firefoxDefaults[option.name] = own->second;
    OptionSetting value = SettingFromPrefValue(own->second);
    if (value.isSwitch) {
      option.kind = OptionKind::Switch;
      option.values.clear();
    } else if (option.kind != OptionKind::Switch && !value.text.empty() &&
               std::find(option.values.begin(), option.values.end(), value.text) ==
                   option.values.end()) {
      option.values.insert(option.values.begin(), value.text);
    }
  }
}

Result<std::vector<ProfileThemeOptions>> ProfilesWithThemeOptions(const Options& options,
                                                                  const std::string& heading,
                                                                  bool quiet) {
  std::vector<std::string> paths;
  if (quiet) {
    auto listed = quietProfilePaths(options);
    if (!listed.ok()) return listed.error();
    paths = std::move(*listed);
  } else {
    auto targets = chooseTargetProfiles(options, Manifest{}, 0, OSName(), heading);
    if (!targets.ok()) return targets.error();
    if (targets->noneSelected) return NothingDone("No profile chosen: nothing was done.");
    paths = std::move(targets->paths);
  }
  AdoptOldRecords(options, paths);

  auto recorded = CurrentThemeByProfile();
  if (!recorded.ok()) return recorded.error();
  std::vector<ProfileThemeOptions> out;
  for (const auto& path : paths) {
    FirefoxProfile profile = ShownProfile(path);
    auto theme = recorded->find(ProfileKey(path));
    if (theme == recorded->end()) {
      if (!quiet) {
        lic(kBullet, 0, "[yellow]Profile %s[reset][yellow] has no velum theme applied, skipping.",
            profile);
      }
      continue;
    }
    ProfileThemeOptions one;
    one.path = path;
    one.fullName = profile.FullName();
    one.key = ProfileKey(path);
    one.shown = profile.String();
    one.theme = theme->second;
    auto installed = ReadInstalledOptions(path);
    if (!installed.ok()) {
      return Errorf("couldn't read the theme options of profile %q: %w", path, installed.error());
    }
    one.installed = std::move(*installed);
    auto chosen = ChosenOptionsOf(one.key);
    if (!chosen.ok()) return chosen.error();
    if (chosen->theme == one.theme) one.chosen = std::move(*chosen);
    one.chosen.theme = one.theme;
    one.userJSValues = UserPrefValues(one.installed.userJS);
    one.prefsValues = prefValuesOf(JoinPaths(path, "prefs.js"));
    MarkFirefoxOptions(one, InstalledFirefoxDefaults());
    out.push_back(std::move(one));
  }
  if (out.empty() && !quiet) {
    return NothingDone(paths.size() > 1
                           ? "None of the chosen profiles has a velum theme: nothing was done."
                           : "The profile has no velum theme: nothing was done.");
  }
  return out;
}

Result<std::vector<ProfileThemeOptions>> ProfilesToShowOptionsOf(const Options& options,
                                                                 const std::string& heading,
                                                                 bool quiet) {
  if (quiet || !options.Text("--profiles").empty() || options.Bool("--all-profiles")) {
    return ProfilesWithThemeOptions(options, heading, quiet);
  }
  auto all = ProfilesWithThemeOptions(options, heading, true);
  if (!all.ok()) return all.error();
  // Nothing to choose from, one profile to show, or nobody to ask.
  if (all->size() <= 1 || !StdinIsTerminal()) return all;
  return ProfilesWithThemeOptions(options, heading, false);
}

}  // namespace velum
