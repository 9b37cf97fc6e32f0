#include "install/hooks.h"

#include <map>

#include "firefox/profile_version.h"
#include "install/hook_command.h"
#include "install/hook_prompt.h"
#include "install/hook_shell.h"
#include "platform/env.h"
#include "platform/process.h"
#include "platform/terminal.h"
#include "platform/tty.h"

namespace velum {

Result<std::string> runHook(const Manifest& manifest, const std::string& commandTemplate,
                            const FirefoxProfile& profile, const HookOutputSink& sink) {
  ProfileVersion version = FirefoxVersionOf(profile);
  if (version.error) {
    return Errorf("while getting firefox version for current profile: %w", *version.error);
  }
  const std::string firefoxVersion = version.version.String();
  const std::string profilePath = HookPathText(OSName(), profile.Path);
  std::string command = RenderHookCommand(
      commandTemplate, {{"profile_path", profilePath}, {"firefox_version", firefoxVersion}});
  // The command as it will run, every control character visible and every
  // line numbered, or said to be longer than shown: the question must not be
  // forgeable by the command's own text.
  std::string question = HookQuestion(command, static_cast<size_t>(TerminalColumns()),
                                      static_cast<size_t>(TerminalRows()));
  if (!AskYesNo(question, false)) return std::string();

  ProcessSpec spec;
  spec.program = FindHookShell().value_or("bash");
  spec.args = {"-c", command};
  spec.env = {{"VELUM_PROFILE_PATH", profilePath}, {"VELUM_FIREFOX_VERSION", firefoxVersion}};
  spec.onOutput = sink;
  spec.keepOutput = kHookOutputKept;
  spec.untilMainExit = true;
  ProcessResult run = RunProcess(spec);
  if (!run.ok()) {
    return Errorf("while running %q: %s: %w", CommandLineText(run.path, {"-c", command}),
                  run.output, run.error());
  }
  return std::move(run.output);
}

Result<std::string> RunPreInstallHook(const Manifest& manifest, const FirefoxProfile& profile,
                                      const HookOutputSink& sink) {
  return runHook(manifest, manifest.Run.Before, profile, sink);
}

Result<std::string> RunPostInstallHook(const Manifest& manifest, const FirefoxProfile& profile,
                                       const HookOutputSink& sink) {
  return runHook(manifest, manifest.Run.After, profile, sink);
}

}  // namespace velum
