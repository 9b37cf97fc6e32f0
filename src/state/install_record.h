// What velum installed into a profile, kept beside currently.yaml in
// installed/PROFILE.yaml of the configuration folder: which theme and
// variant, when, where the installed copy came from, the theme's Firefox
// range, and a fingerprint of every file it left in the profile (to tell
// later whether they were edited by hand). currently.yaml stays the record
// of what to reapply; this one serves `velum status`.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "base/error.h"
#include "platform/fs.h"

namespace velum {

struct InstallRecord {
  std::string theme;        // the reference, as in currently.yaml
  std::string variant;      // empty when none was chosen
  std::string installedAt;  // UTC, "YYYY-MM-DDTHH:MM:SSZ"
  std::string address;      // where the installed copy was downloaded from
  std::string branch;       // the copy's branch, empty when unknown or detached
  std::string commit;       // the copy's commit, empty when not a Git clone
  std::string committed;    // that commit's date, "YYYY-MM-DD"; empty when unknown
  std::string pinned;       // the tag or commit the theme asks for, if any
  std::string firefox;      // the theme's Firefox version range as written; empty: any
  // Profile-relative path ("chrome/userChrome.css", "user.js") -> fingerprint.
  std::map<std::string, std::string> files;
  // While velum replaces the installed files: the fingerprints of what it is
  // putting in their place. A run stopped between the two leaves either, and
  // neither is a change made by hand.
  std::map<std::string, std::string> pendingFiles;

  // For a theme with a revision per Firefox release (see theme/revisions.h):
  // how it names them, the one chosen for the profile's Firefox (empty: the
  // default branch) and why.
  std::string revisions;
  std::string revision;
  std::string revisionReason;

  // Beside each fingerprint of `files`, the file's size and times when it
  // was taken ("SIZE MODIFIED CHANGED", see installed_files.h), and when
  // that was (nanoseconds since 1970): a file whose size and times are
  // unchanged need not be read again. Records of earlier velums have none.
  std::map<std::string, std::string> fileStamps;
  std::string stampedAt;
  // A fingerprint of everything that decides the installed files (the
  // copy's address and commit, the manifest, the variant and options):
  // equal, with the files unchanged, the theme is in place as it would be
  // installed. Empty when the copy has no commit to tell it by.
  std::string source;

  bool operator==(const InstallRecord&) const = default;
};

std::string EncodeInstallRecord(const InstallRecord& record);
// Nothing when the text is not such a record.
std::optional<InstallRecord> DecodeInstallRecord(const std::string& text);
// The same through the general YAML parser alone (DecodeInstallRecord reads
// the simple form velum writes without it).
std::optional<InstallRecord> DecodeInstallRecordGeneral(const std::string& text);

// The record's file for the profile whose key is `profileKey` (its path, or
// the folder name an earlier velum used).
std::string InstallRecordPath(const std::string& profileFullName);

Status WriteInstallRecord(const std::string& profileFullName, const InstallRecord& record);
// The same as a file for AtomicWriteFiles, after making the records' folder.
Result<AtomicFile> InstallRecordFile(const std::string& profileFullName,
                                     const InstallRecord& record);
// Nothing when the profile has no record (or an unreadable one).
std::optional<InstallRecord> ReadInstallRecord(const std::string& profileFullName);

}  // namespace velum
