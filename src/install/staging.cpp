/*
 * Builds a complete installation in a randomly named folder inside the profile, while the
 * profile's own chrome and user.js stay as they are. StageInstall checks the profile, gets the
 * folder from MakeProfileTemporary and runs the installation steps on it in turn. On success the
 * caller owns the folder and ends its life through DiscardStaging.
 */
#include "install/staging.h"

#include <cerrno>
#include <random>

#include "base/paths.h"
#include "install/assets.h"
#include "install/stylesheets.h"
#include "install/userjs.h"
#include "platform/fs.h"

namespace velum {

std::string StagedInstall::chrome() const {
  return JoinPaths(folder, "chrome");
}

std::string StagedInstall::userJS() const {
  return JoinPaths(folder, "user.js");
}

Result<std::string> MakeProfileTemporary(const std::string& profilePath) {
  static std::mt19937_64 rng{std::random_device{}()};
  for (int attempt = 0; attempt < 100; ++attempt) {
    // The remainder has one to twelve digits, within the one to twenty that IsTemporaryName
    // accepts, so a leftover folder can be recognised by its name.
    std::string path =
        JoinPaths(profilePath, kProfileTemporaryPrefix + std::to_string(rng() % 1000000000000ULL));
    Status made = MakeDir(path, 0700);
    if (made.ok()) return path;
    // Only a name already taken is worth another draw; another error would most likely repeat.
    if (made.error().code() != EEXIST) return made.error();
  }
  return Errorf("couldn't make a temporary folder in %s", profilePath);
}

Result<StagedInstall> StageInstall(const Manifest& manifest, const std::string& osName,
                                   const Variant& variant, const std::string& profilePath) {
  // A profile folder that is not there is reported where the theme's chrome
  // folder would have been made.
  if (!IsDirectory(profilePath)) {
    // A missing profile gives ENOENT; one that is something other than a folder, or cannot be
    // examined, gives ENOTDIR.
    auto kind = StatPath(profilePath);
    int err = kind.ok() && *kind == FileKind::Missing ? ENOENT : ENOTDIR;
    return SystemError("mkdir", JoinPaths(profilePath, "chrome"), err);
  }
  auto folder = MakeProfileTemporary(profilePath);
  if (!folder.ok()) return folder.error();
  StagedInstall staged{.profile = profilePath, .folder = *folder};

  // Collecting the steps in one lambda gives every failure the same way out, through the clean-up
  // below.
  auto steps = [&]() -> Status {
    if (Status s = MakeDir(staged.chrome(), 0755); !s.ok()) return s;
    // The installation steps see the staging folder as the profile.
    if (Status s = InstallUserChrome(manifest, osName, variant, staged.folder); !s.ok()) {
      return Errorf("couldn't install userChrome.css: %w", s.error());
    }
    if (Status s = InstallUserContent(manifest, osName, variant, staged.folder); !s.ok()) {
      return Errorf("couldn't install userContent.css: %w", s.error());
    }
    if (Status s = InstallUserJS(manifest, osName, variant, staged.folder); !s.ok()) {
      return Errorf("couldn't install user.js: %w", s.error());
    }
    if (Status s = InstallAssets(manifest, osName, variant, staged.folder); !s.ok()) {
      return Errorf("couldn't install assets: %w", s.error());
    }
    return {};
  };
  if (Status s = steps(); !s.ok()) {
    (void)DiscardStaging(staged);
    // The failed step's error is reported, whatever came of the clean-up.
    return s.error();
  }
  return staged;
}

Status DiscardStaging(const StagedInstall& staged) {
  return RemoveAll(staged.folder);
}

}  // namespace velum
