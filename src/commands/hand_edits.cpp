#include "commands/hand_edits.h"

#include "base/paths.h"
#include "base/text.h"
#include "base/visible.h"
#include "install/installed_files.h"
#include "state/install_record.h"
#include "state/record_keys.h"

namespace velum {

std::optional<std::vector<std::string>> HandEditedFiles(const std::string& profilePath,
                                                        const ThemeRecord& current) {
  auto installed = ReadInstallRecord(ProfileKey(profilePath));
  if (!installed || installed->theme != current.theme || installed->variant != current.variant) {
    return std::nullopt;
  }
  return FilesChangedSince(profilePath, *installed);
}

std::vector<std::string> FilesChangedSince(const std::string& profilePath,
                                           const InstallRecord& installed) {
  return ChangedFiles(installed.files, FingerprintInstalledFiles(profilePath));
}

std::string SomeOf(const std::vector<std::string>& paths) {
  constexpr size_t kShown = 3;
  std::vector<std::string> shown;
  for (size_t i = 0; i < paths.size() && i < kShown; ++i) shown.push_back(VisibleText(paths[i]));
  std::string text = Join(shown, ", ");
  if (paths.size() > kShown) text += Sprintf(" and %d more", paths.size() - kShown);
  return text;
}

}  // namespace velum
