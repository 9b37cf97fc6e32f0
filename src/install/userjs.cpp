#include "install/userjs.h"

#include "base/paths.h"
#include "console/printers.h"
#include "install/backup.h"
#include "install/json_encode.h"
#include "install/theme_files.h"
#include "platform/fs.h"
#include "theme/templates.h"

namespace velum {

Result<std::string> ToUserJSFile(const Config& config) {
  std::string out;
  for (const auto& [name, value] : config) {
    auto encoded = EncodeJSON(value);
    if (!encoded.ok()) return Errorf("can't serialize %#v: %w", value, encoded.error());
    if (!out.empty()) out += '\n';
    out += Sprintf("user_pref(%q, %s);", name, *encoded);
  }
  return out;
}

Result<std::string> UserJSFileContent(const Manifest& manifest) {
  return ToUserJSFile(manifest.config);
}

Status InstallUserJS(const Manifest& manifest, const std::string& osName, const Variant& variant,
                     const std::string& profilePath) {
  std::string target = JoinPaths(profilePath, "user.js");
  Status backedUp = RenameIfExists(target, JoinPaths(profilePath, "user.js.bak"));
  if (!backedUp.ok()) return Errorf("while creating backup of %s: %w", target, backedUp.error());

  std::string content;
  if (!manifest.UserJS.empty()) {
    auto path = ThemeFilePath(manifest.DownloadedTo, RenderFileTemplate(manifest.UserJS, osName,
                                                                        variant, manifest.OSNames));
    if (!path.ok()) return path.error();
    const std::string& source = *path;
    auto data = ReadThemeFile(source);
    if (!data.ok()) return Errorf("while reading %s: %w", source, data.error());
    content = std::move(*data);
  }

  auto generated = ToUserJSFile(manifest.config);
  if (!generated.ok()) {
    return Errorf("while translating config entries to javascript: %w", generated.error());
  }
  if (!generated->empty()) {
    // The generated lines follow the theme's own, if any, after a line break.
    if (!content.empty()) content += '\n';
    content += *generated;
    d("generated additional user.js content from config entries: %q", *generated);
  }
  if (content.empty()) return {};

  Status written = WriteFile(target, content, 0644);
  if (!written.ok()) return Errorf("while writing: %w", written.error());
  d("installed user.js @ %s", target);
  return {};
}

}  // namespace velum
