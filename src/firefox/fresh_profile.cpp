#include "firefox/fresh_profile.h"

#include <re2/re2.h>

#include <utility>
#include <vector>

#include "platform/process.h"

namespace velum {

Result<std::string> InstalledFirefoxVersion(const std::string& program) {
  ProcessResult run = RunProcess({.program = program, .args = {"--version"}});
  if (!run.ok()) {
    return Errorf("while running %s: %w", CommandLineText(run.path, {"--version"}), run.error());
  }
  static const RE2 version(R"((?:^|\s)([0-9]+(?:\.[0-9]+)+))");
  std::string found;
  if (!RE2::PartialMatch(run.output, version, &found)) {
    return Errorf("no version in the output of %s --version: %q", run.path, run.output);
  }
  return found;
}

std::string FreshProfilePrefs(const std::string& firefoxVersion) {
  // Without the version that last ran the profile Firefox would show its
  // what's-new page; "ignore" stands in when the version is unknown.
  const std::string milestone = firefoxVersion.empty() ? "ignore" : firefoxVersion;
  const std::vector<std::pair<std::string, std::string>> prefs = {
      {"app.normandy.first_run", "false"},
      {"browser.aboutwelcome.enabled", "false"},
      {"browser.shell.checkDefaultBrowser", "false"},
      {"browser.startup.homepage_override.mstone", "\"" + milestone + "\""},
      {"datareporting.policy.dataSubmissionPolicyBypassNotification", "true"},
      {"startup.homepage_welcome_url", "\"\""},
      {"startup.homepage_welcome_url.additional", "\"\""},
      {"toolkit.legacyUserProfileCustomizations.stylesheets", "true"},
      {"toolkit.telemetry.reportingpolicy.firstRun", "false"},
      {"trailhead.firstrun.didSeeAboutWelcome", "true"},
  };
  std::string out = "// A throw-away profile made by velum for trying a theme.\n";
  for (const auto& [name, value] : prefs) out += "user_pref(\"" + name + "\", " + value + ");\n";
  return out;
}

}  // namespace velum
