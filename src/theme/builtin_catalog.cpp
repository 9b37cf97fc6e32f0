/*
 * Lays the built-in manifests under the user's own. The user's folder is read first and settles
 * which names are taken; built-in entries then fill the remaining names. The first manifest that
 * fails to parse ends a catalog load with its error. The searches by address go over the built-in
 * entries alone and never read the folder.
 */
#include "theme/builtin_catalog.h"

#include <set>

#include "theme/manifest_load.h"

namespace velum {

namespace {

// Adds to `store` the entries of `builtIns` that no entry of its own hides
// (names compared as lookups compare them); with `wanted`, only those named
// there.
Status addBuiltIns(ThemeStore& store, const std::vector<BuiltInEntry>& builtIns,
                   const std::set<std::string>* wanted = nullptr) {
  // Collected once, before the loop, so built-in entries don't hide one another: "-zeta" and
  // "Zeta" can both be added.
  std::set<std::string> taken;
  for (const auto& [key, manifest] : store.entries) taken.insert(lookupPreprocess(key));
  for (const BuiltInEntry& entry : builtIns) {
    std::string key(entry.name);
    std::string normal = lookupPreprocess(key);
    // Decided before parsing, so a hidden or unwanted entry cannot fail the load.
    if ((wanted && !wanted->contains(normal)) || taken.contains(normal)) continue;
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
  if (Status added = addBuiltIns(store, builtIns); !added.ok()) return added.error();
  return store;
}

Result<ThemeStore> LoadFullCatalog(const std::string& folder) {
  return LoadCatalogWith(folder, BuiltInCatalogEntries());
}

Result<ThemeStore> LoadCatalogNamed(const std::string& folder,
                                    const std::vector<std::string>& names,
                                    const std::vector<BuiltInEntry>& builtIns) {
  std::set<std::string> wanted;
  for (const std::string& name : names) wanted.insert(lookupPreprocess(name));
  // The same normalised set filters both sources. A name found in neither is no error here; it is
  // just absent from the store.
  auto store = LoadThemeCatalog(folder, &wanted);
  if (!store.ok()) return store.error();
  if (Status added = addBuiltIns(*store, builtIns, &wanted); !added.ok()) return added.error();
  return store;
}

std::vector<BuiltInEntry> BuiltInEntriesAt(const std::string& address) {
  const std::string wanted = ComparableThemeAddress(address);
  std::vector<BuiltInEntry> found;
  for (const BuiltInEntry& entry : BuiltInCatalogEntries()) {
    if (ComparableThemeAddress(std::string(entry.text)).find(wanted) != std::string::npos) {
      found.push_back(entry);
    }
  }
  return found;
}

}  // namespace velum

namespace velum {

std::optional<Manifest> UnsupportedThemeAt(const std::string& address) {
  for (const auto& entry : BuiltInCatalogEntries()) {
    // Spares most parsing; the parsed field still decides, as the word may stand elsewhere in the
    // text.
    if (entry.text.find("unsupported:") == std::string_view::npos) continue;
    ManifestLoad load = LoadManifestText(std::string(entry.text), std::string(entry.name));
    if (load.error || load.manifest.Unsupported.empty()) continue;
    if (SameThemeAddress(load.manifest.DownloadAt, address)) return load.manifest;
  }
  return std::nullopt;
}

}  // namespace velum
