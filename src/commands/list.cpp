#include "commands/list.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "base/text.h"
#include "base/visible.h"
#include "console/printers.h"
#include "platform/fs.h"
#include "state/dirs.h"
#include "theme/builtin_catalog.h"

namespace velum {

namespace {

// The first line of the description that holds anything.
std::string firstLine(const std::string& text) {
  for (const std::string& line : Split(text, "\n")) {
    std::string trimmed = TrimSpace(line);
    if (!trimmed.empty()) return trimmed;
  }
  return "";
}

// The catalog for scripts; the fields are documented in README.md ("velum
// list --json") and stay stable.
std::string catalogJSON(const ThemeStore& store) {
  auto textOrNull = [](const std::string& text) -> nlohmann::json {
    if (text.empty()) return nullptr;
    return text;
  };
  nlohmann::json themes = nlohmann::json::array();
  for (const auto& [key, manifest] : store.entries) {
    nlohmann::json variants = nlohmann::json::array();
    for (const auto& [name, variant] : manifest.Variants) {
      variants.push_back({{"name", name}, {"description", textOrNull(variant.Description)}});
    }
    themes.push_back({
        {"key", key},
        {"name", TrimSpace(manifest.ExplicitName).empty() ? key : TrimSpace(manifest.ExplicitName)},
        {"origin", store.builtIn.contains(key) ? "built in" : "yours"},
        {"description", textOrNull(manifest.Description)},
        {"author", textOrNull(manifest.Author)},
        {"download", textOrNull(manifest.DownloadAt)},
        {"firefox", textOrNull(manifest.FirefoxVersion)},
        {"variants", variants},
        {"default_variant", textOrNull(manifest.DefaultVariant)},
        {"unsupported", textOrNull(manifest.Unsupported)},
    });
  }
  nlohmann::json document = {{"themes", themes}};
  return document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

}  // namespace

Status RunCommandList(const Options& options) {
  if (Status st = MakeDirs(ConfigDir({"themes"}), 0777); !st.ok()) {
    return Errorf("couldn't create data directories: %w", st.error());
  }
  auto store = LoadFullCatalog(ConfigDir({"themes"}));
  if (!store.ok()) return Errorf("couldn't read the theme catalog: %w", store.error());
  if (options.Bool("--json")) {
    WriteOut(catalogJSON(*store));
    return {};
  }
  if (store->entries.empty()) {
    lic(kBullet, 0, "The catalog holds no themes");
    return {};
  }
  size_t width = 0;
  for (const auto& [key, manifest] : store->entries) width = std::max(width, key.size());
  for (const auto& [key, manifest] : store->entries) {
    std::string origin = store->builtIn.contains(key) ? "built in" : "yours";
    std::string about = firstLine(manifest.Description);
    if (!manifest.Unsupported.empty()) about = TrimSpace("(can't be installed) " + about);
    // Names and descriptions come from catalog files: shown, never obeyed.
    std::string line =
        VisibleText(key) + std::string(width - key.size() + 2, ' ') + "[" + origin + "]";
    if (!about.empty()) line += "  " + VisibleText(about);
    WriteOut(line + "\n");
  }
  return {};
}

}  // namespace velum
