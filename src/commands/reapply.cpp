#include "commands/reapply.h"

#include <algorithm>

#include "base/paths.h"
#include "base/program_version.h"
#include "commands/hand_edits.h"
#include "commands/profile_records.h"
#include "commands/use.h"
#include "console/printers.h"
#include "firefox/profile_folders.h"
#include "firefox/profiles.h"
#include "platform/env.h"
#include "platform/fs.h"
#include "platform/signals.h"
#include "state/dirs.h"
#include "state/record_keys.h"
#include "state/registry.h"

namespace velum {

namespace {

// The profile folder as an absolute path, so that the use command installs
// into the very folder that was listed.
std::string absolute(const std::string& path) {
  if (IsAbsolutePath(path)) return path;
  auto cwd = WorkingDir();
  return cwd.ok() ? JoinPaths(*cwd, path) : path;
}

}  // namespace

Status RunCommandReapply(const Options& options) {
  auto recorded = RecordedCurrentThemes();
  if (!recorded.ok()) return recorded.error();
  // A home where velum never installed anything: nothing to do is no
  // failure.
  if (!recorded->has_value()) {
    lic(kBullet, 0, "Nothing to reapply: velum has not installed a theme into any profile yet.");
    return {};
  }
  auto browsers = ChosenBrowsers(options);
  if (!browsers.ok()) return browsers.error();
  // Records of earlier velums, kept by folder name, are moved to their
  // profiles' paths first; one that several profiles could own stays unused.
  AdoptOldRecords(options);
  recorded = RecordedCurrentThemes();
  if (!recorded.ok()) return recorded.error();
  const ThemeRecords current = recorded->value_or(ThemeRecords{});

  std::optional<std::string> profilesDir;
  if (!options.Text("--profiles-dir").empty()) profilesDir = options.Text("--profiles-dir");
  auto profiles = ListProfiles(OSName(), profilesDir, *browsers);
  if (!profiles.ok()) return Errorf("while getting profiles: %w", profiles.error());
  if (profiles->empty()) return NoProfileFound(OSName(), profilesDir);

  // Profiles that hold the same theme and variant are installed by one run
  // of the use workflow, which fetches and reads the theme once and writes
  // the records once for all of them.
  struct Group {
    const ThemeRecord* record;
    std::vector<const FirefoxProfile*> profiles;
  };
  std::vector<Group> groups;
  for (const FirefoxProfile& profile : *profiles) {
    auto found = current.find(ProfileKey(profile.Path));
    if (found == current.end()) {
      lic(kBullet, 0, "[yellow]Profile %s[reset][yellow] has no velum theme applied, skipping.",
          profile);
      continue;
    }
    const ThemeRecord& record = found->second;
    auto same = std::find_if(groups.begin(), groups.end(), [&](const Group& group) {
      return group.record->theme == record.theme && group.record->variant == record.variant;
    });
    if (same == groups.end()) same = groups.insert(groups.end(), Group{.record = &record});
    same->profiles.push_back(&profile);
  }

  int applied = 0;
  std::vector<std::string> skipped;
  for (const Group& group : groups) {
    const ThemeRecord& record = *group.record;
    // The profiles go over as paths, not through --profiles, whose commas
    // separate profiles.
    std::vector<std::string> paths;
    for (const FirefoxProfile* profile : group.profiles) {
      paths.push_back(absolute(profile->Path));
      if (record.variant.empty()) {
        lic(kBullet, 0, "Apply theme [blue][bold]%s[reset] to profile %s", record.theme, *profile);
      } else {
        lic(kBullet, 0,
            "Apply theme [blue][bold]%s[reset] (variant [bold]%s[reset]) to profile %s",
            record.theme, record.variant, *profile);
      }
    }
    // The variant chosen when the theme was installed is installed again;
    // a record without one (as earlier versions wrote) asks again.
    std::vector<std::string> args = {"use", record.theme};
    if (!record.variant.empty()) args.push_back(record.variant);
    args.push_back("--skip-manifest-source");
    if (options.Bool("--replace-edits")) args.push_back("--replace-edits");
    Options use = ParseCommandLineOrExit(args, VersionString);
    if (Status s = RunUseWorkflow(use, {.indent = 1,
                                        .profiles = paths,
                                        .skippedForEdits = &skipped,
                                        .skipUnchanged = true});
        !s.ok()) {
      return s;
    }
    if (Status stop = StopRequested(); !stop.ok()) return stop;
    applied += static_cast<int>(paths.size());
  }
  // Records that name none of these profiles are a run that did nothing;
  // a list without a readable record is like having none.
  if (applied == 0 && !current.empty()) {
    return NothingDone("No profile here has a velum theme: nothing was reapplied.");
  }
  if (!skipped.empty()) return SkippedForEdits(skipped);
  return {};
}

}  // namespace velum
