#include "theme/manifest.h"

#include "base/file_names.h"
#include "base/text.h"
#include "platform/name_folding.h"
#include "state/dirs.h"
#include "state/settings.h"

namespace velum {

Manifest DefaultManifest() {
  Manifest m;
  m.config["toolkit.legacyUserProfileCustomizations.stylesheets"] = ConfigValue::Boolean(true);
  return m;
}

std::string Manifest::Name() const {
  if (!ExplicitName.empty()) return ToLowerSimple(ExplicitName);
  std::string host = DefaultGitHostBase();
  if (!host.empty() && host.back() == '/') host.pop_back();
  if (DownloadAt.rfind(host, 0) == 0) {
    size_t slash = DownloadAt.rfind('/');
    return ToLowerSimple(slash == std::string::npos ? DownloadAt : DownloadAt.substr(slash + 1));
  }
  return "";
}

std::string ThemeCacheDir(const Manifest& manifest) {
  // Where names fold, "mytheme." would be the folder of "mytheme" and "con"
  // no folder at all: each name is written so that it stays itself.
  if (FileNamesFold()) {
    return CacheDir({WindowsSafeFolderName(manifest.Name()),
                     WindowsSafeFolderName(manifest.CurrentVariantName)});
  }
  return CacheDir({manifest.Name(), manifest.CurrentVariantName});
}

std::vector<std::string> Manifest::AvailableVariants() const {
  std::vector<std::string> names;
  names.reserve(Variants.size());
  for (const auto& [name, variant] : Variants) names.push_back(name);
  return names;
}

}  // namespace velum
