// The catalog compiled into the program (one manifest per file of the source
// tree's catalog folder), and the catalog a user sees: their own entries
// (configuration folder, "themes") over the built-in ones.
#pragma once

#include <optional>
#include <set>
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

// The entries of `builtIns` named in `names` (compared as lookups compare).
std::vector<BuiltInEntry> BuiltInEntriesNamed(const std::vector<BuiltInEntry>& builtIns,
                                              const std::set<std::string>& names);

// LoadFullCatalog for a caller that looks up only `names`: the user's own
// entries, and of the program's only those named, so that the others are not
// parsed.
Result<ThemeStore> LoadCatalogNamed(const std::string& folder,
                                    const std::set<std::string>& names);

// The built-in entry marked unsupported whose download address is `address`
// (compared without case, a trailing "/" or ".git"), so that a theme that
// cannot work is refused by address as well as by name.
std::optional<Manifest> UnsupportedThemeAt(const std::string& address);

}  // namespace velum
