#include "state/record_keys.h"

#include <map>
#include <set>

#include "base/paths.h"
#include "platform/env.h"
#include "platform/fs.h"
#include "state/chosen_options.h"
#include "state/install_record.h"
#include "state/registry.h"

namespace velum {

std::string ProfileKey(const std::string& path) {
  if (IsAbsolutePath(path)) return CleanPath(path);
  auto cwd = WorkingDir();
  return CleanPath(cwd.ok() ? JoinPaths(*cwd, path) : path);
}

bool IsFolderNameKey(const std::string& key) {
  return !key.empty() && !IsAbsolutePath(key);
}

Result<AdoptedRecords> AdoptFolderNameRecords(
    const std::function<std::vector<std::string>()>& knownPaths) {
  std::set<std::string> oldNames;
  auto themes = RecordedCurrentThemes();
  if (!themes.ok()) return themes.error();
  if (themes->has_value()) {
    for (const auto& [key, record] : **themes) {
      if (IsFolderNameKey(key)) oldNames.insert(key);
    }
  }
  auto options = AllChosenOptions();
  if (!options.ok()) return options.error();
  for (const auto& [key, chosen] : *options) {
    if (IsFolderNameKey(key)) oldNames.insert(key);
  }
  AdoptedRecords adopted;
  if (oldNames.empty()) return adopted;

  std::map<std::string, std::set<std::string>> byName;  // folder name -> keys
  for (const auto& path : knownPaths()) {
    std::string key = ProfileKey(path);
    byName[BaseName(key)].insert(key);
  }
  std::map<std::string, std::string> moves;
  for (const auto& name : oldNames) {
    auto found = byName.find(name);
    if (found == byName.end()) continue;
    if (found->second.size() > 1) {
      adopted.ambiguous.push_back(name);
      continue;
    }
    moves[name] = *found->second.begin();
    adopted.moved.push_back(name);
  }
  if (moves.empty()) return adopted;
  if (Status s = RekeyCurrentThemes(moves); !s.ok()) return s.error();
  if (Status s = RekeyChosenOptions(moves); !s.ok()) return s.error();
  for (const auto& [name, key] : moves) {
    // The record of what was installed: kept under its new name when that
    // has none yet.
    (void)RenameNoReplace(InstallRecordPath(name), InstallRecordPath(key));
  }
  return adopted;
}

}  // namespace velum
