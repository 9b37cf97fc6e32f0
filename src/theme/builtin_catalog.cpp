#include "theme/builtin_catalog.h"

#include <set>

namespace velum {

Result<ThemeStore> LoadCatalogWith(const std::string& folder,
                                   const std::vector<BuiltInEntry>& builtIns) {
  auto own = LoadThemeCatalog(folder);
  if (!own.ok()) return own.error();
  ThemeStore store = std::move(*own);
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
  return store;
}

Result<ThemeStore> LoadFullCatalog(const std::string& folder) {
  return LoadCatalogWith(folder, BuiltInCatalogEntries());
}

}  // namespace velum
