#include "theme/builtin_catalog.h"
#include "theme/manifest_load.h"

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

std::vector<BuiltInEntry> BuiltInEntriesNamed(const std::vector<BuiltInEntry>& builtIns,
                                              const std::set<std::string>& names) {
  std::set<std::string> wanted;
  for (const std::string& name : names) wanted.insert(lookupPreprocess(name));
  std::vector<BuiltInEntry> named;
  for (const BuiltInEntry& entry : builtIns) {
    if (wanted.contains(lookupPreprocess(std::string(entry.name)))) named.push_back(entry);
  }
  return named;
}

Result<ThemeStore> LoadCatalogNamed(const std::string& folder,
                                    const std::set<std::string>& names) {
  return LoadCatalogWith(folder, BuiltInEntriesNamed(BuiltInCatalogEntries(), names));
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
