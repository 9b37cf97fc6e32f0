// The theme's commands run before and after installing it into a profile.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "firefox/profiles.h"
#include "theme/manifest.h"

namespace velum {

// Where a hook's output goes while it runs, piece by piece.
using HookOutputSink = std::function<void(std::string_view)>;

// The most of a hook's output kept in memory (the end of it).
inline constexpr size_t kHookOutputKept = 1 << 20;

// Runs the manifest's run.before command for the profile (after the user
// agrees); returns what it wrote (the last kHookOutputKept bytes), which is
// also handed to `sink` as it comes.
Result<std::string> RunPreInstallHook(const Manifest& manifest, const FirefoxProfile& profile,
                                      const HookOutputSink& sink = {});

// The same with run.after.
Result<std::string> RunPostInstallHook(const Manifest& manifest, const FirefoxProfile& profile,
                                       const HookOutputSink& sink = {});

// Renders the command template with profile_path and firefox_version, each
// quoted for its place in the command (RenderHookCommand), asks
// the user for consent and runs it through bash -c, with the two values also
// in the environment as VELUM_PROFILE_PATH and VELUM_FIREFOX_VERSION (safe to
// quote in the command). The call returns when bash exits, whatever it left
// running in the background. Declining runs nothing and gives empty output
// without error.
Result<std::string> runHook(const Manifest& manifest, const std::string& commandTemplate,
                            const FirefoxProfile& profile, const HookOutputSink& sink = {});

}  // namespace velum
