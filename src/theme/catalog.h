// The local theme catalog (configuration folder, "themes") and the forgiving
// lookup of a typed name.
#pragma once

#include <map>
#include <set>
#include <string>

#include "base/error.h"
#include "theme/manifest.h"

namespace velum {

// Catalog entry name (file name without .yaml/.yml) -> manifest.
struct ThemeStore {
  std::map<std::string, Manifest> entries;
  std::set<std::string> builtIn;  // keys of the entries compiled into the program

  // The entry whose normalised name equals the normalised query, or
  // "theme %q not found" (with a suggestion when one is close enough).
  Result<Manifest> Lookup(const std::string& name) const;
};

Result<ThemeStore> LoadThemeCatalog(const std::string& folder);

// Trims "-_ ." from both ends, NFC, simple lower case.
std::string lookupPreprocess(const std::string& text);

}  // namespace velum
