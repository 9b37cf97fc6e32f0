#include "install/hooks.h"

#include <map>

#include "firefox/version.h"
#include "platform/process.h"
#include "platform/terminal.h"
#include "theme/templates.h"

namespace velum {

Result<std::string> runHook(const Manifest& manifest, const std::string& commandTemplate,
                            const FirefoxProfile& profile) {
  ProfileVersion version = FirefoxVersionOf(profile);
  if (version.error) {
    return Errorf("while getting firefox version for current profile: %w", *version.error);
  }
  std::string command = RenderMustache(
      commandTemplate,
      {{"profile_path", profile.Path}, {"firefox_version", version.version.String()}});
  if (!AskYesNo("Run this command? " + command, false)) return std::string();

  ProcessSpec spec;
  spec.program = "bash";
  spec.args = {"-c", command};
  ProcessResult run = RunProcess(spec);
  if (!run.ok()) {
    return Errorf("while running %q: %s: %w", CommandLineText(run.path, {"-c", command}),
                  run.output, run.error());
  }
  return std::move(run.output);
}

Result<std::string> RunPreInstallHook(const Manifest& manifest, const FirefoxProfile& profile) {
  return runHook(manifest, manifest.Run.Before, profile);
}

Result<std::string> RunPostInstallHook(const Manifest& manifest, const FirefoxProfile& profile) {
  return runHook(manifest, manifest.Run.After, profile);
}

}  // namespace velum
