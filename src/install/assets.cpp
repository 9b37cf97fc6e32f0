#include "install/assets.h"

#include <cerrno>
#include <unordered_set>

#include "base/paths.h"
#include "base/visible.h"
#include "console/printers.h"
#include "install/glob.h"
#include "install/theme_files.h"
#include "platform/fs.h"
#include "theme/templates.h"

namespace velum {

namespace {

// The glob matcher separates elements with "/" and escapes with "\\": where
// the system separates paths with "\\", a path's separators become "/".
std::string globForm(std::string path) {
  const char separator = PathSeparator();
  if (separator != '/') {
    for (char& c : path) {
      if (c == separator) c = '/';
    }
  }
  return path;
}

}  // namespace

Result<std::vector<std::string>> AssetsPaths(const Manifest& manifest, const std::string& osName,
                                             const Variant& variant,
                                             const std::string& profilePath) {
  std::vector<std::string> paths;
  for (const auto& pattern : manifest.Assets) {
    std::string root = CleanPath(manifest.DownloadedTo);
    std::string glob =
        CleanPath(JoinPaths(root, RenderFileTemplate(pattern, osName, variant, manifest.OSNames)));
    // The theme root is a folder, not a pattern: a theme named "[x]" or "*"
    // must not match other folders of the cache.
    std::string searched = globForm(glob);
    if (IsInsidePath(glob, root)) {
      searched = EscapeGlob(globForm(root)) + globForm(glob.substr(root.size()));
    }
    auto matches = Glob(searched, root);
    if (!matches.ok()) {
      return Errorf("while getting all matches of glob %s: %w", glob, matches.error());
    }
    if (matches->empty()) {
      if (glob.find('*') != std::string::npos) {
        return Errorf("glob pattern %s matches no files", glob);
      }
      return Errorf("file %s not found", glob);
    }
    for (auto& m : *matches) paths.push_back(std::move(m));
  }
  return paths;
}

Result<std::string> DestinationPathOfAsset(const Manifest& manifest, const std::string& asset,
                                           const std::string& profilePath,
                                           const std::string& osName, const Variant& variant) {
  const std::string& root = manifest.DownloadedTo;
  // Containment is decided on whole path elements: "/themes/x_evil" is not
  // inside "/themes/x".
  if (!IsInsidePath(asset, root)) {
    return Errorf("asset %q is outside of the theme's root %q", asset, root);
  }
  std::string copyFrom = CleanPath(JoinPaths(
      root, CleanPath(RenderFileTemplate(manifest.CopyFrom, osName, variant, manifest.OSNames))));
  if (!IsInsidePath(copyFrom, root)) {
    return Errorf("copy from %q is outside of the theme's root %q", copyFrom, root);
  }
  auto rel = RelativePath(copyFrom, asset);
  if (!rel) {
    return Errorf("couldn't make %s relative to %s: %w", asset, copyFrom,
                  Error(Sprintf("can't make %s relative to %s", asset, copyFrom)));
  }
  std::string dest = JoinPaths(profilePath, "chrome", *rel);
  if (!IsInsidePath(dest, profilePath) || CleanPath(dest) == CleanPath(profilePath)) {
    return Errorf("asset %q would be written to %q, outside of the profile folder %q", asset, dest,
                  profilePath);
  }
  // Assets go into the chrome folder only: the rest of the profile (user.js
  // has its own route) holds the user's passwords, history and add-ons.
  std::string chrome = JoinPaths(profilePath, "chrome");
  if (!IsInsidePath(dest, chrome) || CleanPath(dest) == CleanPath(chrome)) {
    return Errorf("asset %q would be written to %q, outside of the profile's chrome folder %q",
                  asset, dest, chrome);
  }
  return dest;
}

namespace {

// An installation that goes past these is stopped: no theme needs more.
constexpr size_t kMaxAssetFiles = 100000;
constexpr size_t kMaxAssetBytes = size_t{1} << 30;

}  // namespace

Status InstallAssets(const Manifest& manifest, const std::string& osName, const Variant& variant,
                     const std::string& profilePath) {
  auto paths = AssetsPaths(manifest, osName, variant, profilePath);
  if (!paths.ok()) return Errorf("while gathering assets: %w", paths.error());
  d("gathered %d asset(s)", paths->size());

  std::unordered_set<std::string> madeFolders;
  RealLocations locations{.themeRoot = manifest.DownloadedTo};
  size_t files = 0;
  size_t bytes = 0;
  for (const auto& path : *paths) {
    auto kind = StatPath(path);
    if (!kind.ok() && kind.error().code() == ENAMETOOLONG) {
      WriteErr(
          VisibleText(Sprintf("asset %q is deeper than the system's path limit: skipped", path)) +
          "\n");
      continue;
    }
    if (!kind.ok()) return Errorf("couldn't check file %s: %w", path, kind.error());
    if (*kind == FileKind::Directory) continue;
    // A path outside the theme, or a link in the theme that leads elsewhere,
    // is reported and skipped without being read (it could be /dev/zero).
    if (!IsInsidePath(path, manifest.DownloadedTo) || !RealLocationInside(locations, path)) {
      WriteErr(VisibleText(Sprintf("asset %q is outside of the theme's root %q", path,
                                   manifest.DownloadedTo)) +
               "\n");
      continue;
    }
    auto dest = DestinationPathOfAsset(manifest, path, profilePath, osName, variant);
    if (!dest.ok()) {
      WriteErr(VisibleText(dest.error().text()) + "\n");
      continue;
    }
    if (++files > kMaxAssetFiles) {
      return Errorf("the theme has more than %d asset files", kMaxAssetFiles);
    }
    auto data = ReadRegularFile(path, kMaxAssetBytes - bytes);
    if (!data.ok()) {
      if (data.error().code() == EFBIG) {
        return Errorf("the theme's assets are larger than %d bytes", kMaxAssetBytes);
      }
      return Errorf("while reading %s: %w", path, data.error());
    }
    bytes += data->size();
    std::string parent = DirName(*dest);
    if (!madeFolders.contains(parent)) {
      Status made = MakeDirs(parent, 0755);
      if (!made.ok()) {
        return Errorf("couldn't create parent directories for %s: %w", *dest, made.error());
      }
      madeFolders.insert(parent);
    }
    Status written = WriteFile(*dest, *data, 0644);
    if (!written.ok()) return Errorf("while writing to %s: %w", *dest, written.error());
    d("wrote %s", *dest);
  }
  return {};
}

}  // namespace velum
