#include "commands/try.h"

#include <optional>
#include <string>
#include <vector>

#include "base/paths.h"
#include "commands/use.h"
#include "console/printers.h"
#include "firefox/fresh_profile.h"
#include "platform/env.h"
#include "platform/foreground.h"
#include "platform/fs.h"
#include "platform/process.h"
#include "platform/signals.h"
#include "platform/temp_dir.h"

namespace velum {

namespace {

// Firefox needs a graphical session; on Linux that is an X or a Wayland
// display.
Status checkDisplay(const std::string& osName) {
  if (osName != "linux") return {};
  if (!GetEnvText("DISPLAY").empty() || !GetEnvText("WAYLAND_DISPLAY").empty()) return {};
  return Errorf(
      "no display to show Firefox on: neither DISPLAY nor WAYLAND_DISPLAY is set (try needs a "
      "graphical session)");
}

// The Firefox to start: firefox on the search path, else firefox-esr.
Result<std::string> findFirefox() {
  for (const char* name : {"firefox", "firefox-esr"}) {
    if (auto found = FindProgram(name)) return *found;
  }
  return Errorf("couldn't find firefox (or firefox-esr) on the search path");
}

// Prepares the fresh profile, installs the theme into it with the use
// workflow and runs Firefox on it until Firefox exits. Returns early, without
// starting Firefox, when nothing was installed or an interrupt came.
Status installAndRun(const Options& options, const std::string& firefox, const std::string& profile,
                     const InterruptHold& hold) {
  auto version = InstalledFirefoxVersion(firefox);
  if (!version.ok()) d("couldn't read the version of Firefox: %s", version.error().text());
  std::string prefs = FreshProfilePrefs(version.ok() ? *version : "");
  if (Status s = WriteFile(JoinPaths(profile, "prefs.js"), prefs, 0600); !s.ok()) {
    return Errorf("couldn't prepare the throw-away profile: %w", s.error());
  }

  if (Status s = RunUseWorkflow(options, {.profiles = {profile}, .record = false}); !s.ok()) {
    return s;
  }
  if (hold.received() != 0) return {};
  // The workflow ends quietly when the user chose no variant: there is
  // nothing to look at then.
  if (!IsDirectory(JoinPaths(profile, "chrome"))) return {};

  const std::vector<std::string> args = {"--profile", profile, "--no-remote", "--new-instance"};
  lic(kBullet, 0, "Starting Firefox with the theme");
  lic(kBullet, 1, "[yellow]Waiting for you to close Firefox");
  ForegroundResult run = RunInForeground(firefox, args);
  if (!run.ok() && hold.received() == 0) {
    return Errorf("while running %s: %w", CommandLineText(firefox, args), run.error());
  }
  return {};
}

}  // namespace

Status RunCommandTry(const Options& options) {
  if (Status s = checkDisplay(OSName()); !s.ok()) return s;
  auto firefox = findFirefox();
  if (!firefox.ok()) return firefox.error();

  // From here on an interrupt ends Firefox (or the step under way) and then
  // velum, after the profile is gone.
  InterruptHold hold;
  auto profile = MakeSystemTempDir("velum.try-");
  if (!profile.ok()) return Errorf("couldn't create a throw-away profile: %w", profile.error());
  const bool keep = options.Bool("--keep");
  // Also when the process is ended through exit() on the way.
  if (!keep) RemoveAtExit(*profile);

  Status result = installAndRun(options, *firefox, *profile, hold);

  if (keep) {
    lic(kBullet, 0, "Keeping the profile at [bold]%s", *profile);
  } else {
    lic(kBullet, 0, "Removing the throw-away profile");
    Status removed = RemoveAll(*profile);
    CancelRemoveAtExit();
    if (!removed.ok() && result.ok()) {
      result = Errorf("couldn't remove the throw-away profile %s: %w", *profile, removed.error());
    }
  }
  if (int signal = hold.received(); signal != 0) EndByInterrupt(signal);
  return result;
}

}  // namespace velum
