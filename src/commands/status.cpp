#include "commands/status.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/paths.h"
#include "base/text.h"
#include "base/visible.h"
#include "commands/hand_edits.h"
#include "commands/profile_records.h"
#include "commands/theme_remote.h"
#include "commands/status_json.h"
#include "commands/theme_title.h"
#include "console/printers.h"
#include "fetch/remote_heads.h"
#include "firefox/browsers.h"
#include "firefox/constraint.h"
#include "firefox/profile_folders.h"
#include "firefox/profile_version.h"
#include "firefox/profiles.h"
#include "install/kept_edits.h"
#include "platform/clock.h"
#include "platform/env.h"
#include "platform/signals.h"
#include "state/dirs.h"
#include "state/install_record.h"
#include "state/record_keys.h"
#include "state/registry.h"
#include "theme/builtin_catalog.h"

namespace velum {

namespace {

// Commits are shown by their first twelve digits.
std::string shortCommit(const std::string& commit) {
  return VisibleText(commit.substr(0, 12));
}

struct Row {
  std::string path;
  ThemeRecord record;
  std::optional<InstallRecord> installed;  // of the same theme and variant
  std::string title;                       // the theme's name as shown
};

// The theme by its name; the address it came from is the next line's.
void showTheme(const Row& row, int level) {
  if (row.record.variant.empty()) {
    lic(kBullet, level, "Theme [blue][bold]%s", VisibleText(row.title));
  } else {
    lic(kBullet, level, "Theme [blue][bold]%s[reset], variant [bold]%s", VisibleText(row.title),
        VisibleText(row.record.variant));
  }
}

void showOrigin(const InstallRecord& installed, int level) {
  std::string from = VisibleText(installed.address);
  if (!installed.branch.empty()) from += ", branch " + VisibleText(installed.branch);
  if (!installed.commit.empty()) from += ", commit " + shortCommit(installed.commit);
  lic(kBullet, level, "From %s", from);
  if (!installed.revision.empty()) {
    lic(kBullet, level, "Revision %s: %s", VisibleText(installed.revision),
        VisibleText(installed.revisionReason));
  } else if (!installed.revisions.empty() && !installed.revisionReason.empty()) {
    lic(kBullet, level, "The default branch: %s", VisibleText(installed.revisionReason));
  }
  lic(kBullet, level, "Installed %s", VisibleText(LocalTimeText(installed.installedAt)));
}

void showFirefoxRange(const Row& row, int level) {
  ProfileVersion version = FirefoxVersionOf(ShownProfile(row.path));
  if (version.error) {
    lic(kBullet, level, "[yellow]Couldn't read the profile's Firefox version");
    return;
  }
  const std::string range = row.installed ? row.installed->firefox : "";
  if (range.empty()) {
    lic(kBullet, level, "Firefox %s (the theme names no range of versions)",
        version.version.String());
    return;
  }
  auto constraint = NewFirefoxVersionConstraint(range);
  if (!constraint.ok()) {
    lic(kBullet, level, "[yellow]The theme's Firefox range %s can't be read (%s)",
        VisibleText(range), VisibleText(constraint.error().text()));
  } else if (constraint->FulfilledBy(version.version)) {
    lic(kBullet, level, "Firefox %s is inside the theme's range (%s)", version.version.String(),
        VisibleText(constraint->sentence));
  } else {
    lic(kBullet, level, "[yellow]Firefox %s is outside the theme's range (%s)",
        version.version.String(), VisibleText(constraint->sentence));
  }
}

// Whether the remote moved since: the commit its branch (or HEAD) names now
// against the installed one, by the rule `velum update` acts on.
void showRemote(const Row& row, bool offline,
                const std::map<std::string, Result<std::string>>& listings, int level) {
  const InstallRecord& installed = *row.installed;
  using Kind = RemoteVerdict::Kind;
  if (installed.commit.empty()) return;  // not a clone: nothing to compare
  if (!installed.pinned.empty()) {
    lic(kBullet, level, "Pinned to %s by the theme: not compared with its remote",
        VisibleText(installed.pinned));
    return;
  }
  if (offline) {
    lic(kBullet, level, "[dim]Remote not asked (--offline)");
    return;
  }
  RemoteVerdict verdict = CompareWithRemote(installed, listings, FirefoxMajorOf(row.path));
  switch (verdict.kind) {
    case Kind::Untracked:
    case Kind::Pinned: return;
    case Kind::Unreachable:
      lic(kBullet, level, "[yellow]Couldn't ask the remote whether it moved (%s)",
          VisibleText(verdict.reason));
      return;
    case Kind::Gone:
      lic(kBullet, level, "[yellow]The remote no longer has %s", BranchWords(installed));
      return;
    case Kind::Current: lic(kBullet, level, "Up to date with its remote"); return;
    case Kind::Behind:
      if (verdict.revision && verdict.revision->name != installed.revision) {
        std::string wanted = verdict.revision->name.empty()
                                 ? std::string("the default branch")
                                 : "revision " + VisibleText(verdict.revision->name);
        lic(kBullet, level,
            "[yellow]Behind its remote:[reset][yellow] %s fits this profile now (%s); velum "
            "update installs it",
            wanted, VisibleText(verdict.revision->reason));
        return;
      }
      lic(kBullet, level,
          "[yellow]Behind its remote:[reset][yellow] %s is at commit %s there; velum update "
          "installs it",
          BranchWords(installed), shortCommit(verdict.now));
      return;
  }
}

// The record read for the row is the one compared with: reading it again
// would cost a second parse of its list of files.
void showHandEdits(const Row& row, const InstallRecord& installed, int level) {
  std::vector<std::string> edited = FilesChangedSince(row.path, installed);
  if (edited.empty()) {
    lic(kBullet, level, "chrome/ and user.js hold what velum installed");
    return;
  }
  lic(kBullet, level,
      "[yellow]Changed by hand since velum installed it (%s): use, reapply, update and restore "
      "ask before replacing these changes, and keep them first",
      SomeOf(edited));
}

void showKeptEdits(const std::string& path, int level) {
  auto kept = KeptEditFolders(path);
  if (kept.empty()) return;
  lic(kBullet, level, "Changes made by hand that velum kept: %s%s", VisibleText(kept.back()),
      kept.size() > 1 ? Sprintf(" and %d earlier in %s", kept.size() - 1,
                                VisibleText(JoinPaths(path, kKeptEditsFolder)))
                      : std::string());
}

std::string absolutePath(const std::string& path) {
  if (IsAbsolutePath(path)) return CleanPath(path);
  auto here = WorkingDir();
  return here.ok() ? JoinPath({*here, path}) : path;
}

StatusEntry entryFor(const Row& row, bool offline,
                     const std::map<std::string, Result<std::string>>& listings) {
  FirefoxProfile profile = ShownProfile(row.path);
  StatusEntry entry{.path = absolutePath(row.path),
                    .browser = BrowserById(profile.BrowserId).id,
                    .folder = BaseName(row.path),
                    .firefoxName = profile.FirefoxName,
                    .record = row.record,
                    .title = row.title,
                    .installed = row.installed};
  ProfileVersion version = FirefoxVersionOf(profile);
  if (!version.error) {
    entry.firefoxVersion = version.version.String();
    if (row.installed && !row.installed->firefox.empty()) {
      if (auto range = NewFirefoxVersionConstraint(row.installed->firefox); range.ok()) {
        entry.insideRange = range->FulfilledBy(version.version);
      }
    }
  }
  FillRemoteState(entry, offline, listings);
  if (row.installed) entry.edited = HandEditedFiles(row.path, row.record);
  return entry;
}

}  // namespace

Status RunCommandStatus(const Options& options) {
  const bool json = options.Bool("--json");
  auto recorded = RecordedCurrentThemes();
  if (!recorded.ok()) return recorded.error();
  if (!recorded->has_value() || (*recorded)->empty()) {
    if (json) {
      WriteOut(StatusJson({}));
    } else {
      lic(kBullet, 0, "No profile has a theme installed by velum.");
    }
    return {};
  }
  auto browsers = ChosenBrowsers(options);
  if (!browsers.ok()) return browsers.error();
  // Records of earlier velums, kept by folder name, move to their profiles'
  // paths; one that several profiles could own stays unused.
  AdoptOldRecords(options);
  recorded = RecordedCurrentThemes();
  if (!recorded.ok()) return recorded.error();
  const ThemeRecords records = recorded->value_or(ThemeRecords{});

  std::optional<std::string> profilesDir;
  if (!options.Text("--profiles-dir").empty()) profilesDir = options.Text("--profiles-dir");
  auto paths = ProfilePaths(OSName(), profilesDir, *browsers);
  if (!paths.ok()) return Errorf("while getting profiles: %w", paths.error());

  // Theme names come from the catalog; one that can't be read only costs
  // the names. Only the entries of the recorded themes are read.
  std::vector<std::string> themes;
  for (const auto& [key, record] : records) themes.push_back(record.theme);
  auto catalog = LoadCatalogNamed(ConfigDir({"themes"}), themes);
  const ThemeStore* names = catalog.ok() ? &*catalog : nullptr;

  std::vector<Row> rows;
  std::set<std::string> shown;
  for (const auto& path : *paths) {
    auto found = records.find(ProfileKey(path));
    if (found == records.end()) continue;
    Row row{.path = path, .record = found->second};
    auto installed = ReadInstallRecord(found->first);
    if (installed && installed->theme == row.record.theme &&
        installed->variant == row.record.variant) {
      row.installed = std::move(installed);
    }
    row.title = ThemeTitle(row.record.theme, row.installed ? row.installed->address : "", names);
    shown.insert(found->first);
    rows.push_back(std::move(row));
  }

  // One listing per remote, all at the same time.
  const bool offline = options.Bool("--offline");
  std::map<std::string, Result<std::string>> listings;
  if (!offline) {
    std::vector<InstallRecord> installed;
    for (const Row& row : rows) {
      if (row.installed) installed.push_back(*row.installed);
    }
    std::vector<std::string> addresses = RemotesToAsk(installed);
    if (!addresses.empty()) {
      if (!json)
        lic(kBullet, 0, "Asking %d %s whether %s moved", addresses.size(),
            addresses.size() == 1 ? "remote" : "remotes", addresses.size() == 1 ? "it" : "they");
      listings = ListRemotes(addresses);
      if (Status stop = StopRequested(); !stop.ok()) return stop;
    }
  }

  if (json) {
    std::vector<StatusEntry> entries;
    for (const Row& row : rows) entries.push_back(entryFor(row, offline, listings));
    WriteOut(StatusJson(entries));
    return {};
  }

  for (const Row& row : rows) {
    lic(kBullet, 0, "Profile %s", ShownProfile(row.path));
    showTheme(row, 1);
    if (!row.installed) {
      lic(kBullet, 1, "[dim]Installed by an earlier velum: nothing more was recorded");
      showFirefoxRange(row, 1);
      showKeptEdits(row.path, 1);
      continue;
    }
    showOrigin(*row.installed, 1);
    showFirefoxRange(row, 1);
    showRemote(row, offline, listings, 1);
    showHandEdits(row, *row.installed, 1);
    showKeptEdits(row.path, 1);
  }

  for (const auto& [name, record] : records) {
    // Limited to some browsers, the others' records are not missing.
    if (shown.contains(name) || !browsers->empty()) continue;
    lic(kBullet, 0, "[dim]Profile %s has a record but is not in the profiles folder",
        VisibleText(name));
  }
  return {};
}

}  // namespace velum
