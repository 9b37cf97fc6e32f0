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

// What ThemeStore::Lookup finds for `name` in the user's catalog `own` with
// the built-in entries added, parsing no built-in entry but the one found;
// the same error as Lookup's when there is none.
Result<Manifest> LookupWithBuiltIns(
    ThemeStore own, const std::string& name,
    const std::vector<BuiltInEntry>& builtIns = BuiltInCatalogEntries());

// The built-in entry marked unsupported whose download address is `address`
// (compared without case, a trailing "/" or ".git"), so that a theme that
// cannot work is refused by address as well as by name.
std::optional<Manifest> UnsupportedThemeAt(const std::string& address);

}  // namespace velum
