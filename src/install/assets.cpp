#include "install/assets.h"

#include <cerrno>
#include <unordered_set>

#include "base/file_names.h"
#include "base/paths.h"
#include "base/visible.h"
#include "console/printers.h"
#include "install/glob.h"
#include "install/theme_files.h"
#include "platform/fs.h"
#include "platform/name_folding.h"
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

// A path found by the glob matcher in the system's own form, as messages
// show it.
std::string nativeForm(std::string path) {
  const char separator = PathSeparator();
  if (separator != '/') {
    for (char& c : path) {
      if (c == '/') c = separator;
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
    // must not match other folders of the cache, and the "?" of a root
    // written \\?\C:\... is part of its name.
    Result<std::vector<GlobMatch>> matches = std::vector<GlobMatch>{};
    if (IsInsidePath(glob, root)) {
      matches = GlobEntriesUnder(globForm(root), globForm(glob.substr(root.size())), root);
    } else {
      matches = GlobEntries(globForm(glob), root);
    }
    if (!matches.ok()) {
      return Errorf("while getting all matches of glob %s: %w", glob, matches.error());
    }
    if (matches->empty()) {
      if (glob.find('*') != std::string::npos) {
        return Errorf("glob pattern %s matches no files", glob);
      }
      return Errorf("file %s not found", glob);
    }
    for (auto& m : *matches) paths.push_back(nativeForm(std::move(m.path)));
  }
  return paths;
}

namespace {

// The copy-from folder as a cleaned path inside the theme root.
Result<std::string> copyFromFolder(const Manifest& manifest, const std::string& osName,
                                   const Variant& variant) {
  const std::string& root = manifest.DownloadedTo;
  std::string copyFrom = CleanPath(JoinPaths(
      root, CleanPath(RenderFileTemplate(manifest.CopyFrom, osName, variant, manifest.OSNames))));
  if (!IsInsidePath(copyFrom, root)) {
    return Errorf("copy from %q is outside of the theme's root %q", copyFrom, root);
  }
  return copyFrom;
}

// DestinationPathOfAsset with the copy-from folder worked out already.
Result<std::string> destinationUnder(const Manifest& manifest, const std::string& asset,
                                     const std::string& profilePath,
                                     const Result<std::string>& copyFrom) {
  const std::string& root = manifest.DownloadedTo;
  // Containment is decided on whole path elements: "/themes/x_evil" is not
  // inside "/themes/x".
  if (!IsInsidePath(asset, root)) {
    return Errorf("asset %q is outside of the theme's root %q", asset, root);
  }
  if (!copyFrom.ok()) return copyFrom.error();
  auto rel = RelativePath(*copyFrom, asset);
  if (!rel) {
    return Errorf("couldn't make %s relative to %s: %w", asset, *copyFrom,
                  Error(Sprintf("can't make %s relative to %s", asset, *copyFrom)));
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

}  // namespace

Result<std::string> DestinationPathOfAsset(const Manifest& manifest, const std::string& asset,
                                           const std::string& profilePath,
                                           const std::string& osName, const Variant& variant) {
  return destinationUnder(manifest, asset, profilePath, copyFromFolder(manifest, osName, variant));
}

namespace {

// An installation that goes past these is stopped: no theme needs more.
constexpr size_t kMaxAssetFiles = 100000;
constexpr size_t kMaxAssetBytes = size_t{1} << 30;

}  // namespace

namespace {

struct PlannedAsset {
  std::string source;
  std::string destination;
};

// Where the system takes names that differ in letter case or trailing dots
// and spaces for one ("icon.svg" and "Icon.svg", "userChrome.css." and the
// stylesheet), two of the theme's files would overwrite each other in the
// profile: refused, naming both, before any is written; so is a name the
// system can't hold (a device name such as "aux.css", a "?" in it).
Status checkNamesFit(const Manifest& manifest, const std::vector<PlannedAsset>& planned,
                     const std::string& profilePath) {
  std::vector<std::string> names;  // relative to the profile folder
  std::vector<std::string> shown;  // the theme's name for each
  for (const auto& [field, name] : {std::pair{&manifest.UserChrome, "userChrome.css"},
                                    std::pair{&manifest.UserContent, "userContent.css"}}) {
    if (field->empty()) continue;
    names.push_back(JoinPaths("chrome", name));
    shown.push_back(name);
  }
  for (const auto& asset : planned) {
    std::string relative = RelativePath(profilePath, asset.destination).value_or(asset.destination);
    if (auto problem = WindowsPathProblem(relative)) {
      return Errorf("asset %s can't be written on this system: %s", asset.source, *problem);
    }
    names.push_back(relative);
    shown.push_back(asset.source);
  }
  auto clash = FindFoldedNameClash(names);
  if (!clash) return {};
  auto shownFor = [&](const std::string& name) {
    for (size_t k = 0; k < names.size(); ++k) {
      if (names[k] == name) return shown[k];
    }
    return name;
  };
  return Errorf("%s and %s would be written to one file: %s", shownFor(clash->first),
                shownFor(clash->second), kFoldedNamesReason);
}

}  // namespace

Status InstallAssets(const Manifest& manifest, const std::string& osName, const Variant& variant,
                     const std::string& profilePath) {
  auto paths = AssetsPaths(manifest, osName, variant, profilePath);
  if (!paths.ok()) return Errorf("while gathering assets: %w", paths.error());
  d("gathered %d asset(s)", paths->size());

  // What goes where, first; then the writing.
  std::vector<PlannedAsset> planned;
  RealLocations locations{.themeRoot = manifest.DownloadedTo};
  // The same for every asset: worked out once.
  const Result<std::string> copyFrom = copyFromFolder(manifest, osName, variant);
  for (const auto& path : *paths) {
    // A file or folder that is no link is told by one look; anything else
    // is looked at again, through a link.
    auto kind = LstatPath(path);
    bool isLink = false;
    if (!kind.ok() || (*kind != FileKind::File && *kind != FileKind::Directory)) {
      isLink = IsSymlink(path);
      kind = StatPath(path);
    }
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
    if (!IsInsidePath(path, manifest.DownloadedTo) ||
        !RealLocationInside(locations, path, isLink)) {
      WriteErr(VisibleText(Sprintf("asset %q is outside of the theme's root %q", path,
                                   manifest.DownloadedTo)) +
               "\n");
      continue;
    }
    auto dest = destinationUnder(manifest, path, profilePath, copyFrom);
    if (!dest.ok()) {
      WriteErr(VisibleText(dest.error().text()) + "\n");
      continue;
    }
    if (planned.size() >= kMaxAssetFiles) {
      return Errorf("the theme has more than %d asset files", kMaxAssetFiles);
    }
    planned.push_back({path, *dest});
  }
  if (FileNamesFold()) {
    if (Status fit = checkNamesFit(manifest, planned, profilePath); !fit.ok()) return fit;
  }

  std::unordered_set<std::string> madeFolders;
  size_t bytes = 0;
  for (const auto& [path, dest] : planned) {
    std::string parent = DirName(dest);
    if (!madeFolders.contains(parent)) {
      Status made = MakeDirs(parent, 0755);
      if (!made.ok()) {
        return Errorf("couldn't create parent directories for %s: %w", dest, made.error());
      }
      madeFolders.insert(parent);
    }
    bool writing = false;
    auto copied = CopyRegularFile(path, dest, 0644, kMaxAssetBytes - bytes, &writing);
    if (!copied.ok() && writing) {
      return Errorf("while writing to %s: %w", dest, copied.error());
    }
    if (!copied.ok()) {
      if (copied.error().code() == EFBIG) {
        return Errorf("the theme's assets are larger than %d bytes", kMaxAssetBytes);
      }
      return Errorf("while reading %s: %w", path, copied.error());
    }
    bytes += *copied;
    d("wrote %s", dest);
  }
  return {};
}

}  // namespace velum
