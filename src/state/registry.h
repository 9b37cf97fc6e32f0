// currently.yaml: which theme reference (and variant) was last installed into
// each profile (keyed by the profile's full path, see record_keys.h). Its format is in
// registry_codec.h.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/error.h"
#include "platform/fs.h"
#include "state/registry_codec.h"

namespace velum {

// The registry; an absent file is created empty. A file that cannot be read
// as a registry is moved aside (see SetAsideUnreadable) and counts as empty.
Result<std::map<std::string, std::string>> CurrentThemeByProfile();

// The records as they are on disk, without creating the file: nothing when
// there is none. An unreadable one is set aside as by CurrentThemeByProfile.
Result<std::optional<ThemeRecords>> RecordedCurrentThemes();

// Records `themeReference` and `variant` (empty: none was chosen) for the
// profile whose folder name is `profileFullName`.
Status RegisterCurrentTheme(const std::string& profileFullName, const std::string& themeReference,
                            const std::string& variant = "");

// Records the themes of several profiles (key -> record) with one reading
// and one writing of the registry. The files of `together` are replaced in
// the same batch of atomic writes, after the registry.
// `replaced`, when given, receives how many of the files (the registry
// first) are new, also when the writing fails part-way.
Status RegisterCurrentThemes(const ThemeRecords& records, std::vector<AtomicFile> together = {},
                             size_t* replaced = nullptr);

// Removes the record of the profile whose folder name is `profileFullName`
// (nothing to do when it has none).
Status ForgetCurrentTheme(const std::string& profileFullName);

// Moves records from the keys of `moves` to their values; a record already
// kept under the new key stays and the old one goes.
Status RekeyCurrentThemes(const std::map<std::string, std::string>& moves);

}  // namespace velum
