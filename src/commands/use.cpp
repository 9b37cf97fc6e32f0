#include "commands/use.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <map>
#include <optional>
#include <utility>

#include "base/fingerprint.h"
#include "base/paths.h"
#include "base/program_version.h"
#include "base/text.h"
#include "base/visible.h"
#include "commands/addons.h"
#include "commands/fetch_theme.h"
#include "commands/hand_edits.h"
#include "commands/profile_choice.h"
#include "commands/profile_records.h"
#include "commands/revision_choice.h"
#include "commands/variant_choice.h"
#include "console/indented_stream.h"
#include "console/presentation.h"
#include "console/printers.h"
#include "fetch/copy_origin.h"
#include "fetch/download.h"
#include "fetch/resolve.h"
#include "firefox/browsers.h"
#include "firefox/profiles.h"
#include "firefox/running.h"
#include "firefox/startup_cache.h"
#include "install/hook_check.h"
#include "install/hooks.h"
#include "install/installed_files.h"
#include "install/kept_prefs.h"
#include "install/option_block.h"
#include "install/originals.h"
#include "install/staging.h"
#include "install/swap.h"
#include "install/sweep.h"
#include "platform/clock.h"
#include "platform/env.h"
#include "platform/fs.h"
#include "platform/signals.h"
#include "platform/terminal.h"
#include "state/chosen_options.h"
#include "state/dirs.h"
#include "state/install_record.h"
#include "state/locks.h"
#include "state/record_keys.h"
#include "state/registry.h"
#include "state/settings.h"
#include "theme/variant.h"

namespace velum {

namespace {

// What a hook prints, shown as it comes between two empty lines, one level
// below its step, with its control characters made visible. A character
// whose bytes are split between two pieces waits for the rest.
struct HookScreen {
  IndentedStream stream;
  std::string partial;  // the start of a character not yet complete
  explicit HookScreen(int baseLevel) {
    for (int i = 0; i < baseLevel + 2; ++i) stream.indent += "  ";
  }
  HookOutputSink sink() {
    return [this](std::string_view piece) {
      partial.append(piece);
      size_t whole = completeCharacters(partial);
      std::string shown = VisibleText(std::string_view(partial).substr(0, whole));
      partial.erase(0, whole);
      WriteOut(FeedIndented(stream, shown));
    };
  }
  void finish() {
    WriteOut(FeedIndented(stream, VisibleText(partial)));
    partial.clear();
    WriteOut(FinishIndented(stream));
  }

  // The length of the longest start of `text` that does not end inside a
  // UTF-8 sequence.
  static size_t completeCharacters(const std::string& text) {
    size_t n = text.size();
    for (size_t back = 1; back <= 3 && back <= n; ++back) {
      unsigned char c = static_cast<unsigned char>(text[n - back]);
      if ((c & 0xC0) == 0x80) continue;  // a continuation byte
      size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
      return length > back ? n - back : n;
    }
    return n;
  }
};

// A hook runs only when the user agrees to it on the terminal; without one
// the answer is no, and the output says so.
constexpr const char* kHookNotRun =
    "The theme's %s script was not run: there is no terminal to ask whether it may run.";

struct Installation {
  const Manifest& manifest;  // specialised to the variant
  const Variant& variant;
  const std::string& themeName;  // as the user typed it
  const CopyOrigin& origin;      // where the installed copy came from
  const std::string& osName;
  bool severalProfiles;
  int base;  // level of the per-profile heading
  bool record = true;
  bool replaceEdits = false;  // replace hand edits without asking (they are kept first)
  RevisionChoice revision;    // the revision for the profiles' Firefox (name empty: none chosen)
  // A profile that holds the theme as it would be installed is left as it
  // is, and listed here.
  bool skipUnchanged = false;
  std::vector<std::string>* inPlace = nullptr;
  // The profiles as shown, each looked up once for the whole run.
  std::map<std::string, FirefoxProfile>* shown = nullptr;
};

// The profile at `path` as messages and hooks show it.
const FirefoxProfile& shownProfile(const Installation& in, const std::string& path) {
  auto found = in.shown->find(path);
  if (found == in.shown->end()) found = in.shown->emplace(path, ShownProfile(path)).first;
  return found->second;
}

// A fingerprint of everything that decides the files installed into the
// profile at `path`; empty when the copy has no commit to tell it by.
std::string sourceOf(const Installation& in, const std::string& path) {
  if (in.origin.commit.empty()) return "";
  std::string text;
  auto add = [&](const std::string& part) { text += std::to_string(part.size()) + ":" + part; };
  add(VersionString);
  for (const std::string* part :
       {&in.origin.address, &in.origin.commit, &in.manifest.Raw, &in.manifest.DownloadedTo,
        &in.variant.Name, &in.osName, &in.revision.name}) {
    add(*part);
  }
  auto chosen = ChosenOptionsOf(ProfileKey(path));
  if (!chosen.ok()) return "";
  if (chosen->theme == in.themeName) {
    for (const auto& [name, value] : chosen->values) {
      add(name);
      add(value.isSwitch ? (value.on ? "on" : "off") : "=" + value.text);
    }
  }
  return Fingerprint(text);
}

int64_t nanosOf(const std::string& text) {
  try {
    return text.empty() ? 0 : std::stoll(text);
  } catch (const std::exception&) {
    return 0;
  }
}

// Whether the profile at `path` holds the theme exactly as this run would
// install it: recorded with the same reference and variant, from the same
// copy, manifest and options, and its files as velum left them (read only
// where their size or times changed). A first look that had to read the
// files notes their stamps, so that the next one need not.
bool themeInPlace(const Installation& in, const std::string& path,
                  const std::optional<ThemeRecords>& registry,
                  std::optional<InstallRecord>& installed) {
  if (!in.skipUnchanged || !in.record || !registry) return false;
  // A theme with hooks has them run on every installation.
  if (!in.manifest.Run.Before.empty() || !in.manifest.Run.After.empty()) return false;
  auto entry = registry->find(ProfileKey(path));
  if (entry == registry->end() ||
      entry->second != ThemeRecord{.theme = in.themeName, .variant = in.variant.Name}) {
    return false;
  }
  if (!installed || installed->theme != in.themeName || installed->variant != in.variant.Name ||
      !installed->pendingFiles.empty() || installed->files.empty()) {
    return false;
  }
  std::string source = sourceOf(in, path);
  if (source.empty() || installed->source != source) return false;
  FileScan now = ScanInstalledFiles(path, {.files = &installed->files,
                                           .stamps = &installed->fileStamps,
                                           .stampedAt = nanosOf(installed->stampedAt)});
  if (now.files != installed->files) return false;
  bool settled = std::all_of(now.stamps.begin(), now.stamps.end(), [&](const auto& entry) {
    return SettledStamp(entry.second, now.stampedAt);
  });
  if (now.read > 0 && settled) {
    installed->fileStamps = now.stamps;
    installed->stampedAt = std::to_string(now.stampedAt);
    if (Status s = WriteInstallRecord(ProfileKey(path), *installed); !s.ok()) {
      d("couldn't note the files' stamps: %s", s.error().text());
    }
  }
  return true;
}

// What is now in the profile, for `velum status`. `staged`, when given, is
// the scan of the files as they were staged: where no hook ran, the files
// that kept their stamps since are not read again.
InstallRecord installRecordOf(const Installation& in, const FirefoxProfile& profile,
                              const FileScan* staged) {
  const bool hooks = !in.manifest.Run.Before.empty() || !in.manifest.Run.After.empty();
  KnownFiles known;
  if (staged && !hooks) {
    known = {.files = &staged->files,
             .stamps = &staged->stamps,
             .stampedAt = staged->stampedAt,
             .ownScan = true};
  }
  FileScan scan = ScanInstalledFiles(profile.Path, known);
  return InstallRecord{.theme = in.themeName,
                       .variant = in.variant.Name,
                       .installedAt = UtcTimestamp(),
                       .address = in.origin.address,
                       .branch = in.origin.branch,
                       .commit = in.origin.commit,
                       .committed = in.origin.committed,
                       // A revision chosen for the profile's Firefox is no pin: a
                       // newer Firefox moves the profile on.
                       .pinned = !in.revision.name.empty()  ? ""
                                 : !in.manifest.Tag.empty() ? in.manifest.Tag
                                                            : in.manifest.Commit,
                       .firefox = in.manifest.FirefoxVersion,
                       .files = scan.files,
                       .revisions = in.manifest.Revisions,
                       .revision = in.revision.name,
                       .revisionReason = in.revision.reason,
                       .fileStamps = scan.stamps,
                       .stampedAt = std::to_string(scan.stampedAt),
                       .source = sourceOf(in, profile.Path)};
}

// Notes in each profile's installation record what is about to replace its
// files, so that a run stopped before the new record is written does not
// take velum's own files for changes made by hand. The records are written
// together, before any profile changes.
// `records` holds the records as read before the staging; `scans`
// receives the scan of each staged folder, by profile.
void notePendingFiles(const std::vector<StagedInstall>& staged,
                      const std::map<std::string, std::optional<InstallRecord>>& records,
                      std::map<std::string, FileScan>& scans) {
  std::vector<AtomicFile> notes;
  for (const StagedInstall& one : staged) {
    FileScan& scan = scans[one.profile] = ScanInstalledFiles(one.folder);
    auto read = records.find(one.profile);
    std::optional<InstallRecord> installed =
        read != records.end() ? read->second : ReadInstallRecord(ProfileKey(one.profile));
    if (!installed) continue;
    // Files equal to those recorded, or to those already noted, are
    // velum's own to the next run either way: the record stays as it is.
    if (scan.files == installed->files || scan.files == installed->pendingFiles) continue;
    installed->pendingFiles = scan.files;
    auto file = InstallRecordFile(ProfileKey(one.profile), *installed);
    if (!file.ok()) {
      d("couldn't note the files being installed: %s", file.error().text());
      return;
    }
    notes.push_back(std::move(*file));
  }
  if (Status s = AtomicWriteFiles(notes); !s.ok()) {
    d("couldn't note the files being installed: %s", s.error().text());
  }
}

// A profile whose new files are in place, with what it takes to put it back
// as it was until it is recorded.
struct SwappedProfile {
  ProfileSwap swap;
  KeptOriginals kept;
  std::optional<PrefsSnapshot> prefs;
};

void rollBack(SwappedProfile& done) {
  const std::string& path = done.swap.staged.profile;
  if (Status s = RollBack(done.swap); !s.ok()) {
    warn("Couldn't put profile %s back as it was: %s", path, s.error().text());
  }
  (void)DropKeptOriginals(path, done.kept);
  if (done.prefs) (void)RestorePrefsSnapshot(path, *done.prefs);
}

// Everything after the staging, for one profile: the old chrome folder goes
// to chrome.bak, the pre-install hook runs, the staged chrome folder and
// user.js come in and the post-install hook runs. Any failure or requested
// stop puts the profile back as it was; on success `done` holds what it
// takes to do so until the profile is recorded.
Status installStaged(const Installation& in, const StagedInstall& staged, SwappedProfile& done) {
  const std::string& path = staged.profile;
  const FirefoxProfile& profile = shownProfile(in, path);
  int step = in.base + 1;
  if (in.severalProfiles) lic(kBullet, in.base, "With profile %s", profile);

  done = SwappedProfile{.swap = ProfileSwap{.staged = staged}};
  ProfileSwap& swap = done.swap;
  KeptOriginals& kept = done.kept;
  std::optional<PrefsSnapshot>& prefs = done.prefs;
  auto undo = [&](Error error) -> Status {
    rollBack(done);
    return error;
  };
  // The preferences the new user.js sets, read before it moves in.
  auto prefNames = PrefsSetBy(staged.userJS());
  if (!prefNames.ok()) return undo(prefNames.error());

  lic(kBullet, step, "Backing up the chrome/ folder");
  // What killed runs left in this profile goes now that it is changed.
  SweepStale(path, kProfileTemporaryPrefix);
  // The first installation into a profile keeps the user's own files once,
  // as one unit. A throw-away profile (nothing recorded) has nothing of the
  // user's to keep.
  if (in.record) {
    auto made = KeepOriginals(path);
    if (!made.ok()) return undo(made.error());
    kept = *made;
    // The values the new user.js will set are kept before it can become
    // live: from then on a start of Firefox writes its values into prefs.js.
    auto snapshot = SnapshotPrefs(path);
    if (!snapshot.ok()) return undo(snapshot.error());
    prefs = std::move(*snapshot);
    if (Status s = KeepPrefs(path, *prefNames); !s.ok()) return undo(s.error());
  }
  if (Status s = MoveOldChromeOut(swap); !s.ok()) return undo(s.error());

  if (!in.manifest.Run.Before.empty() && !StdinIsTerminal()) {
    warn(kHookNotRun, "pre-install");
  } else if (!in.manifest.Run.Before.empty()) {
    lic(kBullet, step, "Running pre-install script");
    HookScreen screen(in.base);
    auto output = RunPreInstallHook(in.manifest, profile, screen.sink());
    if (Status stop = StopRequested(); !stop.ok()) return undo(stop.error());
    if (!output.ok()) return undo(Errorf("while running pre-install script: %w", output.error()));
    screen.finish();
  }

  lic(kBullet, step, "Installing the theme");
  if (Status s = MoveNewIn(swap); !s.ok()) return undo(s.error());
  if (Status stop = StopRequested(); !stop.ok()) return undo(stop.error());

  if (!in.manifest.Run.After.empty() && !StdinIsTerminal()) {
    warn(kHookNotRun, "post-install");
  } else if (!in.manifest.Run.After.empty()) {
    lic(kBullet, step, "Running post-install script");
    HookScreen screen(in.base);
    auto output = RunPostInstallHook(in.manifest, profile, screen.sink());
    if (Status stop = StopRequested(); !stop.ok()) return undo(stop.error());
    if (!output.ok()) return undo(Errorf("while running post-install script: %w", output.error()));
    screen.finish();
  }

  if (in.record) {
    // The earlier theme's user.js has left: the preferences it set that
    // this one does not go back to their kept values.
    if (Status s = UpdatePrefsForInstall(path, *prefNames); !s.ok()) return undo(s.error());
  }
  return {};
}

// Records the themes of the profiles whose new files are in place, all in
// one writing of the registry and the installation records, and keeps their
// new state. When the recording fails, every one of them is put back as it
// was.
Status recordSwapped(const Installation& in, std::vector<SwappedProfile>& swapped,
                     const std::map<std::string, FileScan>& scans) {
  if (swapped.empty()) return {};
  if (in.record) {
    ThemeRecords themes;
    std::vector<AtomicFile> records;
    for (const SwappedProfile& done : swapped) {
      const std::string& path = done.swap.staged.profile;
      themes[ProfileKey(path)] = {.theme = in.themeName, .variant = in.variant.Name};
      auto scan = scans.find(path);
      auto file = InstallRecordFile(ProfileKey(path),
                                    installRecordOf(in, shownProfile(in, path),
                                                    scan != scans.end() ? &scan->second : nullptr));
      if (file.ok()) {
        records.push_back(std::move(*file));
      } else {
        warn("Couldn't note what was installed into profile %s: %s", shownProfile(in, path),
             file.error().text());
      }
    }
    size_t replaced = 0;
    if (Status s = RegisterCurrentThemes(themes, std::move(records), &replaced); !s.ok()) {
      // Nothing recorded: the profiles go back as they were. Once some
      // records are new, the new files stay where they are: the notes of
      // what was being put in place keep them from being taken for changes
      // made by hand.
      if (replaced == 0) {
        for (SwappedProfile& done : swapped) rollBack(done);
      } else {
        for (SwappedProfile& done : swapped) (void)Commit(done.swap);
      }
      return Errorf("while registering current theme for profile %q: %w",
                    swapped.front().swap.staged.profile, s.error());
    }
  }
  for (SwappedProfile& done : swapped) {
    if (Status s = Commit(done.swap); !s.ok()) {
      warn("Couldn't remove the temporary folder %s: %s", done.swap.staged.folder,
           s.error().text());
    }
  }
  swapped.clear();
  return {};
}

// Installs into every target profile. Each profile is locked against other
// runs of velum first; then everything that can fail without changing a
// profile is done for all of them (the hooks' needs are checked and the new
// files staged inside each profile folder); only then are the profiles
// changed, one after the other.
Status installIntoProfiles(const Installation& in, const std::vector<std::string>& targets,
                           int level, std::vector<std::string>& skippedForEdits) {
  std::vector<std::pair<std::string, std::string>> byLock;  // lock path, profile
  for (const auto& path : targets) byLock.emplace_back(ProfileLockPath(path), path);
  // One order for every run, so two runs never wait for each other in a
  // circle.
  std::sort(byLock.begin(), byLock.end());
  std::vector<FileLock> locks;
  std::string previous;
  // A throw-away profile belongs to this run alone and needs no lock.
  if (!in.record) byLock.clear();
  for (const auto& [lockPath, path] : byLock) {
    if (lockPath == previous) continue;
    previous = lockPath;
    auto lock = LockProfile(path, level);
    if (!lock.ok()) return lock.error();
    locks.push_back(std::move(*lock));
  }

  // Files changed by hand since velum last wrote them are never replaced
  // unseen: the user decides, and what is replaced is kept first.
  // currently.yaml is read once for every profile's checks.
  std::optional<ThemeRecords> registry;
  if (in.record) {
    auto recorded = RecordedCurrentThemes();
    if (recorded.ok()) registry = recorded->value_or(ThemeRecords{});
  }
  // Each profile's installation record is read once, for every look below.
  std::map<std::string, std::optional<InstallRecord>> records;
  std::vector<std::string> paths;
  for (const auto& path : targets) {
    if (!in.record) {
      paths.push_back(path);
      continue;
    }
    auto [read, fresh] = records.try_emplace(path);
    if (fresh) read->second = ReadInstallRecord(ProfileKey(path));
    std::optional<InstallRecord>& installed = read->second;
    if (themeInPlace(in, path, registry, installed)) {
      lic(kCheck, in.base + 1, "The theme is already in place in profile %s: nothing to copy",
          shownProfile(in, path));
      if (in.inPlace) in.inPlace->push_back(path);
      // What Firefox cached of the stylesheets goes all the same, as after
      // an installation: a reapply after a Firefox update relies on it.
      if (!FirefoxHoldsProfile(path)) {
        if (Status s = ClearStartupCache(in.osName, path); !s.ok()) warn("%s", s.error().text());
      }
      continue;
    }
    auto verdict =
        SettleHandEdits(path, in.replaceEdits, level, registry ? &*registry : nullptr, &installed);
    if (!verdict.ok()) return verdict.error();
    if (Status stop = StopRequested(); !stop.ok()) return stop;
    if (*verdict == EditsVerdict::Go) {
      paths.push_back(path);
    } else if (*verdict == EditsVerdict::SkipNoTerminal) {
      skippedForEdits.push_back(path);
    }
  }

  std::vector<StagedInstall> staged;
  auto discard = [&](size_t from) {
    for (size_t i = from; i < staged.size(); ++i) (void)DiscardStaging(staged[i]);
  };
  for (const auto& path : paths) {
    Status checked = CheckHooks(in.manifest, shownProfile(in, path));
    Result<StagedInstall> one = Error("not staged");
    if (checked.ok()) one = StageInstall(in.manifest, in.osName, in.variant, path);
    // The theme options set with `velum set` for this theme stay; when they
    // can't, the theme is still installed, with its own values.
    if (one.ok() && in.record) {
      Status kept = AddRecordedOptions(one->userJS(), ProfileKey(path), in.themeName);
      if (!kept.ok()) warn("Couldn't keep the theme options set: %s", kept.error().text());
    }
    Status stop = StopRequested();
    if (one.ok()) staged.push_back(std::move(*one));
    if (!checked.ok() || !one.ok() || !stop.ok()) {
      discard(0);
      if (!stop.ok()) return stop;
      return checked.ok() ? one.error() : checked.error();
    }
  }

  // Preferences of an earlier theme can be put back only while Firefox is
  // closed; until then nothing changes.
  for (size_t i = 0; in.record && i < staged.size(); ++i) {
    auto names = PrefsSetBy(staged[i].userJS());
    Status s = names.ok() ? CheckPrefsForInstall(staged[i].profile, *names) : names.error();
    if (!s.ok()) {
      discard(0);
      return s;
    }
  }

  std::map<std::string, FileScan> scans;
  if (in.record) notePendingFiles(staged, records, scans);
  // A failure part-way leaves the profiles before it installed and recorded.
  std::vector<SwappedProfile> swapped;
  for (size_t i = 0; i < staged.size(); ++i) {
    if (Status stop = StopRequested(); !stop.ok()) {
      discard(i);
      if (Status s = recordSwapped(in, swapped, scans); !s.ok()) return s;
      return stop;
    }
    SwappedProfile done;
    if (Status s = installStaged(in, staged[i], done); !s.ok()) {
      discard(i + 1);
      if (Status r = recordSwapped(in, swapped, scans); !r.ok()) return r;
      return s;
    }
    swapped.push_back(std::move(done));
  }
  if (Status s = recordSwapped(in, swapped, scans); !s.ok()) return s;

  for (const auto& path : paths) {
    if (FirefoxHoldsProfile(path)) {
      const FirefoxProfile& profile = shownProfile(in, path);
      warn("%s is running with profile %s: the theme shows after it is restarted.",
           BrowserById(profile.BrowserId).name, profile);
    } else if (Status s = ClearStartupCache(in.osName, path); !s.ok()) {
      warn("%s", s.error().text());
    }
  }
  return {};
}

}  // namespace

Status RunCommandUse(const Options& options, int indent) {
  return RunUseWorkflow(options, {.indent = indent});
}

Status RunUseWorkflow(const Options& options, const UseWorkflow& how) {
  const std::string themeName = options.Text("THEME_NAME");
  const int P = how.indent;
  const std::string osName = OSName();

  auto fetched = FetchTheme(themeName, P, how.fresh);
  if (Status stop = StopRequested(); !stop.ok()) return stop;
  if (!fetched.ok()) return fetched.error();
  const ResolvedURL& resolved = fetched->resolved;
  const Manifest& M = fetched->manifest;

  intro(ThemeIntro{.name = M.Name(),
                   .tag = M.Tag,
                   .author = M.Author,
                   .downloadAt = M.DownloadAt,
                   .description = M.Description},
        P, DefaultGitHostBase());

  if (!options.Bool("--skip-manifest-source") && AskYesNo("Show the manifest source?", false)) {
    showSource(M.Name(), M.Raw);
  }
  if (Status stop = StopRequested(); !stop.ok()) return stop;

  auto targets = how.profiles.empty() ? chooseTargetProfiles(options, M, P, osName)
                                      : TargetProfiles{.paths = how.profiles};
  if (!targets.ok()) return targets.error();
  if (Status stop = StopRequested(); !stop.ok()) return stop;
  if (targets->noneSelected) return NothingDone("No profile chosen: nothing was installed.");

  auto chosen = chooseVariant(options, M, P);
  if (Status stop = StopRequested(); !stop.ok()) return stop;
  if (!chosen.ok()) return chosen.error();
  const VariantChoice& choice = *chosen;
  if (choice.noneChosen) return {};

  Variant R;
  if (auto it = M.Variants.find(choice.name); it != M.Variants.end()) R = it->second;
  VariantApplied applied = WithVariant(M, R);
  const Manifest& M2 = applied.manifest;

  if (applied.flags.switchBranch || applied.flags.reDownload) {
    lic(kBullet, P, "Downloading the variant");
    // A manifest fetched by shorthand or URL need not repeat its own address:
    // a branch variant then comes from where the theme itself came from.
    const std::string& repository = M2.DownloadAt.empty() ? resolved.address : M2.DownloadAt;
    d("re-downloading: new repo is %s", repository);
    // The theme's own address was resolved already: it is not listed again.
    auto variantAt =
        repository == resolved.address ? Result<ResolvedURL>(resolved) : ResolveURL(repository);
    if (!variantAt.ok()) return Errorf("while resolving URL %s: %w", repository, variantAt.error());
    auto fetched = Download(variantAt->address, variantAt->kind, M2, "", how.fresh);
    if (!fetched.ok()) {
      return Errorf("couldn't download the variant at %s: %w", variantAt->address, fetched.error());
    }
  }

  for (const auto& [system, value] : M2.OSNames) {
    if (system == osName && value.empty()) {
      warn("This theme is marked as incompatible with %s. Things might not work.", osName);
    }
  }

  // A local folder is recorded by its absolute path, so that reapply finds it
  // from anywhere.
  const std::string recordedName = resolved.kind == kKindLocal ? resolved.address : themeName;
  const auto& paths = targets->paths;
  const std::string address = M2.DownloadAt.empty() ? resolved.address : M2.DownloadAt;
  // A branch, tag or commit the user named (by a branch address or a
  // variant) wins over the revision that fits the profile's Firefox.
  const bool explicitRef = resolved.kind == kKindLocal || resolved.kind == kKindWebsite ||
                           !resolved.branch.empty() || !M2.Branch.empty() || !M2.Tag.empty() ||
                           !M2.Commit.empty();
  auto groups = GroupByRevision(M2, address, explicitRef, paths, how.fresh, P);
  if (Status stop = StopRequested(); !stop.ok()) return stop;
  if (!groups.ok()) return groups.error();
  // Records that earlier velums kept by folder name move to these profiles'
  // paths first, so that options set for them stay.
  if (how.record) AdoptOldRecords(options, paths);
  std::vector<std::string> skipped;
  std::vector<std::string> inPlace;
  std::map<std::string, FirefoxProfile> shown;
  for (const RevisionGroup& group : *groups) {
    const CopyOrigin origin = resolved.kind == kKindLocal
                                  ? CopyOrigin{.address = resolved.address}
                                  : OriginOfCopy(group.manifest.DownloadedTo, address);
    Installation in{.manifest = group.manifest,
                    .variant = R,
                    .themeName = recordedName,
                    .origin = origin,
                    .osName = osName,
                    .severalProfiles = paths.size() > 1,
                    .base = paths.size() == 1 ? P - 1 : P,
                    .record = how.record,
                    .replaceEdits = options.Bool("--replace-edits"),
                    .revision = group.choice,
                    .skipUnchanged = how.skipUnchanged,
                    .inPlace = &inPlace,
                    .shown = &shown};
    if (Status stop = StopRequested(); !stop.ok()) return stop;
    if (Status s = installIntoProfiles(in, group.paths, P, skipped); !s.ok()) return s;
  }
  // Which profile changed is said even when there was one.
  if (how.record && paths.size() == 1 && skipped.empty() && inPlace.empty()) {
    auto found = shown.find(paths.front());
    lic(kCheck, P, "Installed into profile %s",
        found != shown.end() ? found->second : ShownProfile(paths.front()));
  }

  if (!M2.Addons.empty()) {
    if (Status s = offerAddons(M2.Addons, paths, P); !s.ok()) return s;
    if (Status stop = StopRequested(); !stop.ok()) return stop;
  }

  if (Status s = ShowMessage(M2.Message); !s.ok()) {
    return Errorf("couldn't display the message: %w", s.error());
  }
  if (!skipped.empty()) {
    if (how.skippedForEdits == nullptr) return SkippedForEdits(skipped);
    how.skippedForEdits->insert(how.skippedForEdits->end(), skipped.begin(), skipped.end());
  }
  return {};
}

}  // namespace velum
