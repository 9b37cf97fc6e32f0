// Whether a profile still holds what velum installed into it, and what
// happens to changes made there by hand before velum replaces them.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/error.h"
#include "state/install_record.h"
#include "state/registry_codec.h"

namespace velum {

// The files below chrome/ and user.js of the profile that differ from what
// velum installed there (changed, added or removed by hand since); nothing
// when that is not known (no record of the installation, or one of another
// theme than `current`, such as one an earlier velum replaced).
// `read`, when given, holds the profile's installation record as already
// read (nothing inside: it has none), which is then not read again.
std::optional<std::vector<std::string>> HandEditedFiles(
    const std::string& profilePath, const ThemeRecord& current,
    const std::optional<InstallRecord>* read = nullptr);

// The same against a record of the installation already read.
std::vector<std::string> FilesChangedSince(const std::string& profilePath,
                                           const InstallRecord& installed);
// The same for the theme recorded for the profile in currently.yaml (read
// here unless `recorded` holds it already); empty when it has none.
std::vector<std::string> HandEditedFilesOf(const std::string& profilePath,
                                           const ThemeRecords* recorded = nullptr,
                                           const std::optional<InstallRecord>* read = nullptr);

// "a, b and 3 more": the first few of the paths, for a message.
std::string SomeOf(const std::vector<std::string>& paths);

// What to do with a profile about to be replaced.
enum class EditsVerdict {
  Go,              // nothing edited, or the edits are kept and may be replaced
  SkipChosen,      // the user chose on the terminal to keep them
  SkipNoTerminal,  // nobody could be asked: skipped, which the run reports as a failure
};

// Before velum replaces the profile's chrome folder and user.js: when they
// were changed by hand since velum last wrote them, names the files and,
// on a terminal, asks whether to replace them (default: no, the profile is
// skipped); without a terminal the profile is skipped unless
// `replaceEdits`. Where they are to be replaced they are first kept in a new
// dated folder (see kept_edits.h), named in the output.
// `recorded` and `read` are as for HandEditedFilesOf.
Result<EditsVerdict> SettleHandEdits(const std::string& profilePath, bool replaceEdits, int level,
                                     const ThemeRecords* recorded = nullptr,
                                     const std::optional<InstallRecord>* read = nullptr);

// After velum itself changed `relative` (a profile-relative path such as
// "user.js") outside an installation, the recorded fingerprint follows, so
// that the change is not taken for one made by hand.
void NoteChangedByVelum(const std::string& profilePath, const std::string& relative);

// The error a run ends with when profiles were skipped for want of a
// terminal to ask about their hand edits.
Error SkippedForEdits(const std::vector<std::string>& profiles);

}  // namespace velum
