#include "install/hook_check.h"

#include "firefox/profile_version.h"
#include "install/hook_shell.h"
#include "theme/mustache_render.h"

namespace velum {

namespace {

// The template as the error quotes it: its start when it is long.
std::string quotedPart(const std::string& templ) {
  constexpr size_t kShown = 200;
  if (templ.size() <= kShown) return templ;
  size_t cut = kShown;
  while (cut > 0 && (static_cast<unsigned char>(templ[cut]) & 0xC0) == 0x80) --cut;
  return templ.substr(0, cut) + "…";
}

Status checkHook(const std::string& commandTemplate, const FirefoxProfile& profile) {
  if (commandTemplate.empty()) return {};
  // Bounded before it is parsed: a template nesting its sections deeply
  // would take the parser minutes and gigabytes.
  if (std::string err = MustacheTemplateError(commandTemplate); !err.empty()) {
    return Errorf("invalid command template %q: %s", quotedPart(commandTemplate), err);
  }
  ProfileVersion version = FirefoxVersionOf(profile);
  if (version.error) {
    return Errorf("while getting firefox version for current profile: %w", *version.error);
  }
  // Hooks are bash commands: without bash none can run, asked or not.
  if (!FindHookShell()) {
    return Errorf("bash is needed to run the hook %q, and %s", commandTemplate,
                  MissingHookShellReason());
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
