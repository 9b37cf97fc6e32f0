#include "theme/builtin_catalog.h"
#include "theme/manifest_load.h"

#include <set>

namespace velum {

namespace {

// Adds the built-in entries that no entry of the store hides.
Status addBuiltIns(ThemeStore& store, const std::vector<BuiltInEntry>& builtIns) {
  std::set<std::string> taken;
  for (const auto& [key, manifest] : store.entries) taken.insert(lookupPreprocess(key));
  for (const BuiltInEntry& entry : builtIns) {
    std::string key(entry.name);
    if (taken.contains(lookupPreprocess(key))) continue;
    ManifestLoad loaded =
        LoadManifestText(std::string(entry.text), "built-in catalog entry " + key);
    if (loaded.error) return *loaded.error;
    store.entries[key] = std::move(loaded.manifest);
    store.builtIn.insert(key);
  }
  return {};
}

}  // namespace

Result<ThemeStore> LoadCatalogWith(const std::string& folder,
                                   const std::vector<BuiltInEntry>& builtIns) {
  auto own = LoadThemeCatalog(folder);
  if (!own.ok()) return own.error();
  ThemeStore store = std::move(*own);
  if (Status s = addBuiltIns(store, builtIns); !s.ok()) return s.error();
  return store;
}

Result<ThemeStore> LoadFullCatalog(const std::string& folder) {
  return LoadCatalogWith(folder, BuiltInCatalogEntries());
}

Result<Manifest> LookupWithBuiltIns(ThemeStore own, const std::string& name,
                                    const std::vector<BuiltInEntry>& builtIns) {
  // Lookup answers with the first entry in key order whose name matches.
  const std::string query = lookupPreprocess(name);
  std::set<std::string> taken;
  const std::string* found = nullptr;
  for (const auto& [key, manifest] : own.entries) {
    std::string normalised = lookupPreprocess(key);
    if (!found && normalised == query) found = &key;
    taken.insert(std::move(normalised));
  }
  const BuiltInEntry* builtIn = nullptr;
  for (const BuiltInEntry& entry : builtIns) {
    std::string normalised = lookupPreprocess(std::string(entry.name));
    if (normalised != query || taken.contains(normalised)) continue;
    if ((found && entry.name >= *found) || (builtIn && entry.name >= builtIn->name)) continue;
    builtIn = &entry;
  }
  if (builtIn) {
    ManifestLoad loaded = LoadManifestText(std::string(builtIn->text),
                                           "built-in catalog entry " + std::string(builtIn->name));
    if (loaded.error) return *loaded.error;
    return std::move(loaded.manifest);
  }
  if (found) return own.entries.at(*found);
  // Nothing matches: the whole catalog gives the suggestion.
  if (Status s = addBuiltIns(own, builtIns); !s.ok()) return s.error();
  return own.Lookup(name);
}

}  // namespace velum

namespace velum {

std::optional<Manifest> UnsupportedThemeAt(const std::string& address) {
  for (const auto& entry : BuiltInCatalogEntries()) {
    if (entry.text.find("unsupported:") == std::string_view::npos) continue;
    ManifestLoad load = LoadManifestText(std::string(entry.text), std::string(entry.name));
    if (load.error || load.manifest.Unsupported.empty()) continue;
    if (SameThemeAddress(load.manifest.DownloadAt, address)) return load.manifest;
  }
  return std::nullopt;
}

}  // namespace velum
