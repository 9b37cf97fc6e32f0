// Building a theme's chrome folder and user.js beside a profile's own,
// inside the profile folder (so that putting them in place is a rename on one
// file system), before anything of the profile changes.
#pragma once

#include <string>

#include "base/error.h"
#include "theme/manifest.h"

namespace velum {

// Every temporary entry velum makes in a profile folder starts with this.
inline constexpr const char* kProfileTemporaryPrefix = ".velum-tmp-";

struct StagedInstall {
  std::string profile;  // the profile folder
  std::string folder;   // the staging folder inside it
  std::string chrome() const;
  std::string userJS() const;
};

// Makes a new staging folder in the profile and writes the theme's
// stylesheets, user.js and assets into it, as they will stand in the profile.
// On failure nothing is left behind. The errors are those of the
// installation steps ("couldn't install userChrome.css: ...").
Result<StagedInstall> StageInstall(const Manifest& manifest, const std::string& osName,
                                   const Variant& variant, const std::string& profilePath);

// Makes an empty temporary folder inside the profile folder.
Result<std::string> MakeProfileTemporary(const std::string& profilePath);

// Removes the staging folder with what is left in it.
Status DiscardStaging(const StagedInstall& staged);

}  // namespace velum
