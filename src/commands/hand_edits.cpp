#include "commands/hand_edits.h"

#include <exception>

#include "base/paths.h"
#include "base/text.h"
#include "base/visible.h"
#include "commands/profile_records.h"
#include "console/printers.h"
#include "install/installed_files.h"
#include "install/kept_edits.h"
#include "platform/clock.h"
#include "platform/fs.h"
#include "platform/terminal.h"
#include "state/install_record.h"
#include "state/record_keys.h"
#include "state/registry.h"

namespace velum {

std::optional<std::vector<std::string>> HandEditedFiles(const std::string& profilePath,
                                                        const ThemeRecord& current,
                                                        const std::optional<InstallRecord>* read) {
  std::optional<InstallRecord> own;
  if (!read) own = ReadInstallRecord(ProfileKey(profilePath));
  const std::optional<InstallRecord>& installed = read ? *read : own;
  if (!installed || installed->theme != current.theme || installed->variant != current.variant) {
    return std::nullopt;
  }
  return FilesChangedSince(profilePath, *installed);
}

std::vector<std::string> FilesChangedSince(const std::string& profilePath,
                                           const InstallRecord& installed) {
  int64_t stampedAt = 0;
  try {
    if (!installed.stampedAt.empty()) stampedAt = std::stoll(installed.stampedAt);
  } catch (const std::exception&) {
  }
  auto now = ScanInstalledFiles(profilePath, {.files = &installed.files,
                                              .stamps = &installed.fileStamps,
                                              .stampedAt = stampedAt})
                 .files;
  std::vector<std::string> changed = ChangedFiles(installed.files, now);
  if (installed.pendingFiles.empty()) return changed;
  // A run stopped while it replaced the files left some of the old and some
  // of what it was putting in: a file as either is no change by hand.
  auto asPending = [&](const std::string& file) {
    auto want = installed.pendingFiles.find(file);
    auto have = now.find(file);
    if (want == installed.pendingFiles.end()) return have == now.end();
    return have != now.end() && have->second == want->second;
  };
  std::erase_if(changed, asPending);
  return changed;
}

std::vector<std::string> HandEditedFilesOf(const std::string& profilePath,
                                           const ThemeRecords* recorded,
                                           const std::optional<InstallRecord>* installed) {
  std::optional<ThemeRecords> read;
  if (!recorded) {
    auto current = RecordedCurrentThemes();
    if (!current.ok() || !current->has_value()) return {};
    read = std::move(**current);
    recorded = &*read;
  }
  auto found = recorded->find(ProfileKey(profilePath));
  if (found == recorded->end()) return {};
  auto edited =
      HandEditedFiles(profilePath, found->second, installed).value_or(std::vector<std::string>{});
  // A file that is gone holds nothing to lose: putting the theme's back asks
  // nothing (a run stopped while it swapped chrome/ leaves it so, too).
  std::erase_if(edited, [&](const std::string& file) {
    auto kind = LstatPath(JoinPaths(profilePath, file));
    return !kind.ok() || *kind == FileKind::Missing;
  });
  return edited;
}

std::string SomeOf(const std::vector<std::string>& paths) {
  constexpr size_t kShown = 3;
  std::vector<std::string> shown;
  for (size_t i = 0; i < paths.size() && i < kShown; ++i) shown.push_back(VisibleText(paths[i]));
  std::string text = Join(shown, ", ");
  if (paths.size() > kShown) text += Sprintf(" and %d more", paths.size() - kShown);
  return text;
}

Result<EditsVerdict> SettleHandEdits(const std::string& profilePath, bool replaceEdits, int level,
                                     const ThemeRecords* recorded,
                                     const std::optional<InstallRecord>* read) {
  std::vector<std::string> edited = HandEditedFilesOf(profilePath, recorded, read);
  if (edited.empty()) return EditsVerdict::Go;
  const FirefoxProfile name = ShownProfile(profilePath);
  warn("Profile %s was changed by hand since velum last wrote its theme: %s", name, SomeOf(edited));
  if (!replaceEdits) {
    if (!StdinIsTerminal()) {
      lic(kBullet, level,
          "[yellow]Skipping profile %s[reset][yellow]: its changes made by hand stay. Run again "
          "with --replace-edits to replace them (they are kept first in %s/).",
          name, kKeptEditsFolder);
      return EditsVerdict::SkipNoTerminal;
    }
    if (!AskYesNo(
            Sprintf("Replace them? They are kept first in %s/ of the profile", kKeptEditsFolder),
            false)) {
      lic(kBullet, level, "Skipping profile %s: its changes made by hand stay", name);
      return EditsVerdict::SkipChosen;
    }
  }
  auto kept = KeepEdits(profilePath, StampForFolder(UtcTimestamp()));
  if (!kept.ok()) {
    return Errorf("couldn't keep the changes made by hand in profile %q: %w", name, kept.error());
  }
  lic(kBullet, level, "Kept the profile's chrome/ and user.js as they were in %s",
      VisibleText(*kept));
  return EditsVerdict::Go;
}

void NoteChangedByVelum(const std::string& profilePath, const std::string& relative) {
  auto installed = ReadInstallRecord(ProfileKey(profilePath));
  if (!installed) return;
  auto now = FingerprintInstalledFiles(profilePath);
  if (auto it = now.find(relative); it != now.end()) {
    installed->files[relative] = it->second;
  } else {
    installed->files.erase(relative);
  }
  // The file's stamp from before velum changed it no longer holds.
  installed->fileStamps.erase(relative);
  if (Status s = WriteInstallRecord(ProfileKey(profilePath), *installed); !s.ok()) {
    warn("Couldn't note the change to %s of profile %s: %s", relative,
         VisibleText(BaseName(profilePath)), s.error().text());
  }
}

Error SkippedForEdits(const std::vector<std::string>& profiles) {
  std::vector<std::string> names;
  for (const auto& p : profiles) names.push_back(VisibleText(BaseName(p)));
  return Errorf(
      "%s not changed: %s changes made by hand and there was no terminal to ask; "
      "--replace-edits replaces them after keeping them in %s/",
      (profiles.size() == 1 ? "profile " : "profiles ") + Join(names, ", ") +
          (profiles.size() == 1 ? " was" : " were"),
      profiles.size() == 1 ? "it holds" : "they hold", kKeptEditsFolder);
}

}  // namespace velum
