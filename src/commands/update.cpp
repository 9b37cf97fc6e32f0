#include "commands/update.h"

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/paths.h"
#include "base/program_version.h"
#include "base/visible.h"
#include "commands/exit_status.h"
#include "commands/hand_edits.h"
#include "commands/profile_choice.h"
#include "commands/profile_records.h"
#include "commands/theme_remote.h"
#include "commands/update_schedule.h"
#include "commands/use.h"
#include "console/printers.h"
#include "fetch/remote_heads.h"
#include "firefox/profile_folders.h"
#include "firefox/profiles.h"
#include "platform/env.h"
#include "platform/fs.h"
#include "platform/signals.h"
#include "state/install_record.h"
#include "state/record_keys.h"
#include "state/registry.h"

namespace velum {

namespace {

struct Row {
  std::string path;
  ThemeRecord record;
  std::optional<InstallRecord> installed;  // of the same theme and variant
  RemoteVerdict verdict;
};

std::string absolute(const std::string& path) {
  if (IsAbsolutePath(path)) return path;
  auto cwd = WorkingDir();
  return cwd.ok() ? JoinPaths(*cwd, path) : path;
}

// The profile folders to look at: --profiles as given, else every profile
// of the profiles folder.
Result<std::vector<std::string>> profilesToLookAt(const Options& options) {
  if (!options.Text("--profiles").empty()) {
    auto targets = chooseTargetProfiles(options, Manifest{}, 0, OSName());
    if (!targets.ok()) return targets.error();
    return targets->paths;
  }
  std::optional<std::string> profilesDir;
  if (!options.Text("--profiles-dir").empty()) profilesDir = options.Text("--profiles-dir");
  auto paths = ProfilePaths(OSName(), profilesDir);
  if (!paths.ok()) return Errorf("while getting profiles: %w", paths.error());
  return *paths;
}

// " (variant NAME)" after a theme's name, or nothing.
std::string variantWords(const ThemeRecord& record) {
  return record.variant.empty() ? "" : " (variant " + VisibleText(record.variant) + ")";
}

std::string dated(const std::string& commit, const std::string& date) {
  return date.empty() ? ShortCommit(commit) : Sprintf("%s (%s)", ShortCommit(commit), date);
}

// Installs the remote's new commit into the row's profile, as `use` would
// with the recorded reference and variant, and says what moved.
Status installNewCommit(const Row& row, const Options& options, bool fresh,
                        std::vector<std::string>& skipped) {
  std::vector<std::string> args = {"use", row.record.theme};
  if (!row.record.variant.empty()) args.push_back(row.record.variant);
  args.insert(args.end(), {"--skip-manifest-source"});
  if (options.Bool("--replace-edits")) args.push_back("--replace-edits");
  Options use = ParseCommandLineOrExit(args, VersionString);
  const size_t skippedBefore = skipped.size();
  // The profile goes over as a path: in --profiles a comma of its folder's
  // name would split it in two.
  Status done = RunUseWorkflow(use, {.indent = 2,
                                     .profiles = {absolute(row.path)},
                                     .skippedForEdits = &skipped,
                                     .fresh = fresh,
                                     .skipUnchanged = true});
  if (!done.ok()) return done;
  if (skipped.size() != skippedBefore) return {};
  const std::string& old = row.installed->commit;
  auto now = ReadInstallRecord(ProfileKey(row.path));
  if (!now || now->commit.empty()) {
    lic(kBullet, 1, "Installed [blue][bold]%s[reset]%s again", VisibleText(row.record.theme),
        variantWords(row.record));
  } else if (now->commit == old) {
    lic(kBullet, 1, "[yellow][bold]%s[reset][yellow]%s stays at %s: the fetched copy is not newer",
        VisibleText(row.record.theme), variantWords(row.record), ShortCommit(old));
  } else {
    lic(kBullet, 1, "[blue][bold]%s[reset]%s: %s → %s", VisibleText(row.record.theme),
        variantWords(row.record), ShortCommit(old), dated(now->commit, now->committed));
  }
  return {};
}

// Where the theme moves to: its branch, or the revision that fits the
// profile's Firefox now, and why.
std::string whereTo(const InstallRecord& was, const RemoteVerdict& verdict) {
  if (!verdict.revision) return BranchWords(was);
  if (verdict.revision->name.empty()) {
    return "the default branch (" + VisibleText(verdict.revision->reason) + ")";
  }
  return "revision " + VisibleText(verdict.revision->name) + " (" +
         VisibleText(verdict.revision->reason) + ")";
}

}  // namespace

Status RunCommandUpdate(const Options& options) {
  if (!options.Text("--schedule").empty()) return RunUpdateSchedule(options);
  const bool check = options.Bool("--check");
  auto recorded = RecordedCurrentThemes();
  if (!recorded.ok()) return recorded.error();
  if (!recorded->has_value() || (*recorded)->empty()) {
    lic(kBullet, 0, "Nothing to update: velum has not installed a theme into any profile yet.");
    return {};
  }
  const ThemeRecords records = std::move(**recorded);
  auto paths = profilesToLookAt(options);
  if (!paths.ok()) return paths.error();

  std::vector<Row> rows;
  std::set<std::string> seen;
  for (const auto& path : *paths) {
    if (!seen.insert(absolute(path)).second) continue;
    auto found = records.find(ProfileKey(path));
    if (found == records.end()) continue;
    Row row{.path = path, .record = found->second};
    auto installed = ReadInstallRecord(ProfileKey(path));
    if (installed && installed->theme == row.record.theme &&
        installed->variant == row.record.variant) {
      row.installed = std::move(installed);
    }
    rows.push_back(std::move(row));
  }
  if (rows.empty()) {
    lic(kBullet, 0, "Nothing to update: no chosen profile has a theme installed by velum.");
    return {};
  }

  // One listing per remote, all at the same time.
  std::vector<InstallRecord> installed;
  for (const Row& row : rows) {
    if (row.installed) installed.push_back(*row.installed);
  }
  std::vector<std::string> addresses = RemotesToAsk(installed);
  std::map<std::string, Result<std::string>> listings;
  if (!addresses.empty()) {
    lic(kBullet, 0, "Asking %d %s whether %s moved", addresses.size(),
        addresses.size() == 1 ? "remote" : "remotes", addresses.size() == 1 ? "it" : "they");
    listings = ListRemotes(addresses);
    if (Status stop = StopRequested(); !stop.ok()) return stop;
  }
  for (Row& row : rows) {
    if (row.installed) {
      row.verdict = CompareWithRemote(*row.installed, listings, FirefoxMajorOf(row.path));
    }
  }

  using Kind = RemoteVerdict::Kind;
  bool unreachable = false;
  size_t moving = 0;
  std::vector<std::string> skipped;
  std::set<std::string> fetched;  // references already fetched fresh in this run
  for (const Row& row : rows) {
    if (Status stop = StopRequested(); !stop.ok()) return stop;
    lic(kBullet, 0, "Profile %s", ShownProfile(row.path));
    const std::string theme = VisibleText(row.record.theme);
    const std::string variant = variantWords(row.record);
    if (!row.installed) {
      lic(kBullet, 1,
          "[yellow][bold]%s[reset][yellow]%s was installed by an earlier velum, which noted no "
          "commit: velum "
          "reapply installs it again and notes one",
          theme, variant);
      continue;
    }
    const InstallRecord& was = *row.installed;
    switch (row.verdict.kind) {
      case Kind::Untracked:
        lic(kBullet, 1,
            "[blue][bold]%s[reset]%s is not a copy of a Git repository: nothing to compare (velum "
            "reapply installs it again)",
            theme, variant);
        continue;
      case Kind::Pinned:
        lic(kBullet, 1, "[blue][bold]%s[reset]%s is pinned to %s by the theme: it stays there",
            theme, variant, VisibleText(was.pinned));
        continue;
      case Kind::Unreachable:
        unreachable = true;
        lic(kBullet, 1, "[yellow][bold]%s[reset][yellow]%s: couldn't ask its remote (%s)", theme,
            variant, VisibleText(row.verdict.reason));
        continue;
      case Kind::Gone:
        unreachable = true;
        lic(kBullet, 1,
            "[yellow][bold]%s[reset][yellow]%s: the remote no longer has %s; it stays at %s", theme,
            variant, BranchWords(was), ShortCommit(was.commit));
        continue;
      case Kind::Current:
        lic(kBullet, 1, "[blue][bold]%s[reset]%s: up to date (%s)", theme, variant,
            dated(was.commit, was.committed));
        continue;
      case Kind::Behind: break;
    }
    ++moving;
    if (check) {
      lic(kBullet, 1, "[blue][bold]%s[reset]%s would move: %s → %s on %s", theme, variant,
          dated(was.commit, was.committed), ShortCommit(row.verdict.now),
          whereTo(was, row.verdict));
      continue;
    }
    lic(kBullet, 1, "[blue][bold]%s[reset]%s: %s → %s on %s", theme, variant,
        ShortCommit(was.commit), ShortCommit(row.verdict.now), whereTo(was, row.verdict));
    // The first profile of a theme fetches it; the others find the new copy.
    const bool fresh = fetched.insert(row.record.theme).second;
    if (Status s = installNewCommit(row, options, fresh, skipped); !s.ok()) {
      return Errorf("while updating profile %q: %w", BaseName(row.path), s.error());
    }
  }

  if (!skipped.empty()) return SkippedForEdits(skipped);
  if (unreachable) {
    return Error("some themes could not be compared with their remotes (see above)");
  }
  if (check) {
    if (moving == 0) lic(kBullet, 0, "Nothing would move");
    SetExitStatus(moving > 0 ? kUpdateSomethingMoves : kUpdateNothingMoves);
  }
  return {};
}

}  // namespace velum
