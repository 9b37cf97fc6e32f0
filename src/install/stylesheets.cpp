/*
 * Copies a theme's stylesheets into a chrome folder under fixed names. Both public functions pass
 * their manifest entry to installStylesheet, which renders the template, checks the path, reads
 * the source and writes the target. The source is read in full before the target is touched, so a
 * source that cannot be read leaves an older target as it was.
 */
#include "install/stylesheets.h"

#include "base/paths.h"
#include "console/printers.h"
#include "install/theme_files.h"
#include "platform/fs.h"
#include "theme/templates.h"

namespace velum {

namespace {

Status installStylesheet(const Manifest& manifest, const std::string& templ,
                         const std::string& fileName, std::string_view debugFormat,
                         const std::string& osName, const Variant& variant,
                         const std::string& profilePath) {
  if (templ.empty()) return {};
  // Rendering comes first so that the check sees the final path: "css/{{os}}.css" on windows is
  // checked as css/windows.css.
  auto path = ThemeFilePath(manifest.DownloadedTo,
                            RenderFileTemplate(templ, osName, variant, manifest.OSNames));
  if (!path.ok()) return path.error();
  const std::string& source = *path;
  auto data = ReadThemeFile(source);
  if (!data.ok()) return Errorf("while reading %s: %w", source, data.error());
  // The source's own name plays no part here: dark/main.css named as userChrome still becomes
  // chrome/userChrome.css.
  std::string target = JoinPaths(profilePath, "chrome", fileName);
  Status written = WriteFile(target, *data, 0644);
  if (!written.ok()) return Errorf("while writing: %w", written.error());
  d(debugFormat, target);
  return {};
}

}  // namespace

Status InstallUserChrome(const Manifest& manifest, const std::string& osName,
                         const Variant& variant, const std::string& profilePath) {
  return installStylesheet(manifest, manifest.UserChrome, "userChrome.css",
                           "installed userChrome.css @ %s", osName, variant, profilePath);
}

Status InstallUserContent(const Manifest& manifest, const std::string& osName,
                          const Variant& variant, const std::string& profilePath) {
  return installStylesheet(manifest, manifest.UserContent, "userContent.css",
                           "installed userContent.css @ %s", osName, variant, profilePath);
}

}  // namespace velum
