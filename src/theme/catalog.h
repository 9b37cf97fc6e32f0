// The local theme catalog (configuration folder, "themes") and the forgiving
// lookup of a typed name.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>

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

  // The entry downloaded from `address` (as SameThemeAddress compares) on
  // `branch` ("" for the repository's default branch), with its key; the
  // first in key order when several are.
  std::optional<std::pair<std::string, Manifest>> AtAddress(const std::string& address,
                                                            const std::string& branch) const;
};

// True when two addresses name the same repository: compared without case,
// a trailing "/" or ".git".
bool SameThemeAddress(const std::string& a, const std::string& b);

// The manifests NAME.yaml and NAME.yml of `folder`; with `only`, just those
// whose NAME, as lookups compare names (lookupPreprocess), is in it.
Result<ThemeStore> LoadThemeCatalog(const std::string& folder,
                                    const std::set<std::string>* only = nullptr);

// An address as SameThemeAddress compares it: lower case, without a
// trailing "/" or ".git".
std::string ComparableThemeAddress(std::string address);

// Trims "-_ ." from both ends, NFC, simple lower case.
std::string lookupPreprocess(const std::string& text);

}  // namespace velum
