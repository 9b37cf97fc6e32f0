// The theme's commands run before and after installing it into a profile.
#pragma once

#include <string>

#include "base/error.h"
#include "firefox/profiles.h"
#include "theme/manifest.h"

namespace velum {

// Runs the manifest's run.before command for the profile (after the user
// agrees); returns everything it wrote.
Result<std::string> RunPreInstallHook(const Manifest& manifest, const FirefoxProfile& profile);

// The same with run.after.
Result<std::string> RunPostInstallHook(const Manifest& manifest, const FirefoxProfile& profile);

// Renders the command template with profile_path and firefox_version, asks
// the user for consent and runs it through bash -c. Declining runs nothing
// and gives empty output without error.
Result<std::string> runHook(const Manifest& manifest, const std::string& commandTemplate,
                            const FirefoxProfile& profile);

}  // namespace velum
