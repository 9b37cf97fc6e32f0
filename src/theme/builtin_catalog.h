// The catalog compiled into the program (one manifest per file of the source
// tree's catalog folder), and the catalog a user sees: their own entries
// (configuration folder, "themes") over the built-in ones.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "theme/catalog.h"

namespace velum {

struct BuiltInEntry {
  std::string_view name;  // the file name without ".yaml"
  std::string_view text;  // the manifest
};

// Generated at build time; empty when the source tree has no entries.
const std::vector<BuiltInEntry>& BuiltInCatalogEntries();

// The user's catalog in `folder` (which must exist) with the built-in
// entries added: a user entry of the same name (compared as
// lookups compare) hides the built-in one.
Result<ThemeStore> LoadCatalogWith(const std::string& folder,
                                   const std::vector<BuiltInEntry>& builtIns);

// LoadCatalogWith the program's own entries.
Result<ThemeStore> LoadFullCatalog(const std::string& folder);

// The catalog as LoadCatalogWith gives it, holding only the entries whose
// names equal one of `names` as lookups compare them: an entry is found
// without reading every other one (and an unreadable other one is no
// error). For a name it lacks, the full catalog tells what is close.
Result<ThemeStore> LoadCatalogNamed(
    const std::string& folder, const std::vector<std::string>& names,
    const std::vector<BuiltInEntry>& builtIns = BuiltInCatalogEntries());

// The built-in entries whose text holds `address` as SameThemeAddress
// compares it (without case, a trailing "/" or ".git"): among them every
// entry downloaded from there, since each writes its address out plainly.
std::vector<BuiltInEntry> BuiltInEntriesAt(const std::string& address);

// The built-in entry marked unsupported whose download address is `address`
// (compared without case, a trailing "/" or ".git"), so that a theme that
// cannot work is refused by address as well as by name.
std::optional<Manifest> UnsupportedThemeAt(const std::string& address);

}  // namespace velum
