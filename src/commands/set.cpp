#include "commands/set.h"

#include <set>

#include "base/paths.h"
#include "base/visible.h"
#include "commands/hand_edits.h"
#include "commands/option_profiles.h"
#include "console/printers.h"
#include "firefox/prefs_edit.h"
#include "firefox/prefs_file.h"
#include "firefox/running.h"
#include "install/kept_prefs.h"
#include "install/option_block.h"
#include "platform/fs.h"
#include "platform/signals.h"
#include "state/chosen_options.h"
#include "state/locks.h"
#include "theme/theme_options.h"

namespace velum {

namespace {

constexpr FileMode kPrefsMode = 0600;

struct Setting {
  std::string name;
  std::string value;  // empty: back to the theme's value
};

Result<std::vector<Setting>> readSettings(const std::vector<std::string>& typed) {
  std::vector<Setting> settings;
  for (const auto& pair : typed) {
    size_t eq = pair.find('=');
    if (eq == std::string::npos || eq == 0) {
      return Errorf("%q is not NAME=VALUE (NAME= goes back to the theme's value)", pair);
    }
    settings.push_back({pair.substr(0, eq), pair.substr(eq + 1)});
  }
  return settings;
}

// One profile's new options, and what changes in its prefs.js.
struct Plan {
  const ProfileThemeOptions* profile = nullptr;
  std::map<std::string, OptionSetting> values;
  std::map<std::string, std::optional<std::string>> prefs;
  std::vector<std::string> lines;  // what is said for each setting
};

Result<Plan> planFor(const ProfileThemeOptions& profile, const std::vector<Setting>& settings) {
  Plan plan{.profile = &profile, .values = profile.chosen.values};
  for (const auto& setting : settings) {
    auto option = FindThemeOption(profile.installed.options, setting.name);
    if (!option.ok()) return option.error();
    const ThemeOption& o = **option;
    if (setting.value.empty()) {
      plan.values.erase(o.name);
      if (o.themeValue) {
        plan.prefs[o.name] = PrefValueSource(*o.themeValue);
        plan.lines.push_back(Sprintf("%s back to the theme's value (%s)", VisibleText(o.name),
                                     VisibleText(SettingText(*o.themeValue))));
      } else {
        plan.prefs[o.name] = std::nullopt;
        plan.lines.push_back(Sprintf("%s back to Firefox's default", VisibleText(o.name)));
      }
      continue;
    }
    auto value = ReadOptionValue(o, setting.value);
    if (!value.ok()) return value.error();
    plan.values[o.name] = *value;
    plan.prefs[o.name] = PrefValueSource(*value);
    plan.lines.push_back(Sprintf("%s = %s", VisibleText(o.name), VisibleText(SettingText(*value))));
  }
  return plan;
}

// A preference file of the profile as it is (nothing when it is missing),
// refused when it is too large to be one.
Result<std::optional<std::string>> readPrefsFile(const std::string& path) {
  auto text = ReadRegularFile(path, kMaxPrefsFileBytes);
  if (text.ok()) return std::optional<std::string>(std::move(*text));
  if (IsNotFound(text.error())) return std::optional<std::string>();
  return Errorf("while reading %s: %w", path, text.error());
}

// The profile's prefs.js and user.js can be read and changed: checked for
// every profile before anything is written.
Status checkFiles(const std::string& profilePath) {
  for (const char* name : {"prefs.js", "user.js"}) {
    if (auto text = readPrefsFile(JoinPaths(profilePath, name)); !text.ok()) return text.error();
  }
  return {};
}

// prefs.js as Firefox will read it at its next start; a profile without one
// gets its values from user.js alone.
Status updatePrefsJS(const std::string& profilePath,
                     const std::map<std::string, std::optional<std::string>>& prefs) {
  const std::string path = JoinPaths(profilePath, "prefs.js");
  auto text = readPrefsFile(path);
  if (!text.ok()) return text.error();
  if (!*text) return {};
  std::string changed = EditPrefs(**text, prefs);
  if (changed == **text) return {};
  auto target = RealPath(path);
  if (Status s = AtomicWriteFile(target.ok() ? *target : path, changed, kPrefsMode); !s.ok()) {
    return Errorf("while writing %s: %w", path, s.error());
  }
  return {};
}

Status apply(const Plan& plan, int level) {
  const ProfileThemeOptions& profile = *plan.profile;
  auto lock = LockProfile(profile.path, level);
  if (!lock.ok()) return lock.error();
  for (const auto& line : plan.lines) lic(kBullet, level, "Setting %s", line);
  // What prefs.js holds for these preferences is kept before anything else
  // changes, whoever then writes the new values into prefs.js (velum below,
  // or Firefox at its next start, from user.js): restore and another theme
  // give the user's own values back.
  std::set<std::string> names;
  for (const auto& [name, value] : plan.prefs) names.insert(name);
  if (Status s = KeepPrefs(profile.path, names); !s.ok()) {
    return Errorf("while keeping the preferences of profile %s: %w", BaseName(profile.path),
                  s.error());
  }
  if (Status s = WriteChosenOptions(JoinPaths(profile.path, "user.js"), plan.values,
                                    profile.chosen.values);
      !s.ok()) {
    return s;
  }
  NoteChangedByVelum(profile.path, "user.js");
  if (Status s = RecordChosenOptions(profile.key,
                                     ChosenOptions{.theme = profile.theme, .values = plan.values});
      !s.ok()) {
    return s;
  }
  if (FirefoxHoldsProfile(profile.path)) {
    warn("Firefox is running with profile %s: the options apply after Firefox is restarted.",
         FmtArg::Styled(profile.shown));
    return {};
  }
  return updatePrefsJS(profile.path, plan.prefs);
}

}  // namespace

Status RunCommandSet(const Options& options) {
  if (auto settings = readSettings(options.List("SETTING")); !settings.ok()) {
    return settings.error();
  }
  auto profiles =
      ProfilesWithThemeOptions(options, "Please select profiles to set the options in", false);
  if (!profiles.ok()) return profiles.error();
  if (Status stop = StopRequested(); !stop.ok()) return stop;
  return SetThemeOptions(*profiles, options.List("SETTING"));
}

Status SetThemeOptions(const std::vector<ProfileThemeOptions>& profiles,
                       const std::vector<std::string>& typed) {
  auto settings = readSettings(typed);
  if (!settings.ok()) return settings.error();
  // Every setting is checked in every profile before anything is written.
  std::vector<Plan> plans;
  for (const auto& profile : profiles) {
    auto plan = planFor(profile, *settings);
    if (plan.ok()) {
      if (Status s = checkFiles(profile.path); !s.ok()) plan = s.error();
    }
    if (!plan.ok()) {
      return Errorf("couldn't set the options of profile %q: %w", profile.fullName, plan.error());
    }
    plans.push_back(std::move(*plan));
  }
  const bool several = plans.size() > 1;
  for (const auto& plan : plans) {
    if (Status stop = StopRequested(); !stop.ok()) return stop;
    if (several) lic(kBullet, 0, "With profile %s", FmtArg::Styled(plan.profile->shown));
    if (Status s = apply(plan, several ? 1 : 0); !s.ok()) {
      return Errorf("couldn't set the options of profile %q: %w", plan.profile->fullName,
                    s.error());
    }
  }
  return {};
}

}  // namespace velum
