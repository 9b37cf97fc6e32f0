#include "install/hook_check.h"

#include <exception>

#include <kainjow/mustache.hpp>

#include "firefox/profile_version.h"
#include "platform/process.h"

namespace velum {

namespace {

Status checkHook(const std::string& commandTemplate, const FirefoxProfile& profile) {
  if (commandTemplate.empty()) return {};
  try {
    kainjow::mustache::mustache renderer(commandTemplate);
    if (!renderer.is_valid()) {
      return Errorf("invalid command template %q: %s", commandTemplate, renderer.error_message());
    }
  } catch (const std::exception& e) {
    return Errorf("invalid command template %q: %s", commandTemplate, std::string(e.what()));
  }
  ProfileVersion version = FirefoxVersionOf(profile);
  if (version.error) {
    return Errorf("while getting firefox version for current profile: %w", *version.error);
  }
  // Hooks are bash commands: without bash none can run, asked or not.
  if (!FindProgram("bash")) {
    return Errorf("bash is needed to run the hook %q, and it is not on PATH", commandTemplate);
  }
  return {};
}

}  // namespace

Status CheckHooks(const Manifest& manifest, const FirefoxProfile& profile) {
  if (Status s = checkHook(manifest.Run.Before, profile); !s.ok()) {
    return Errorf("while running pre-install script: %w", s.error());
  }
  if (Status s = checkHook(manifest.Run.After, profile); !s.ok()) {
    return Errorf("while running post-install script: %w", s.error());
  }
  return {};
}

}  // namespace velum
