#include "commands/try.h"

#include <optional>
#include <string>
#include <vector>

#include "base/paths.h"
#include "base/text.h"
#include "commands/use.h"
#include "console/printers.h"
#include "firefox/browsers.h"
#include "firefox/firefox_program.h"
#include "firefox/fresh_profile.h"
#include "firefox/running.h"
#include "install/sweep.h"
#include "platform/env.h"
#include "platform/foreground.h"
#include "platform/fs.h"
#include "platform/process.h"
#include "platform/signals.h"
#include "platform/temp_dir.h"
#include "state/locks.h"

namespace velum {

namespace {

constexpr const char* kTryPrefix = "velum.try-";

// Throw-away profiles of runs that were killed on the way. A run holds its
// profile's lock (in velum's configuration folder) while the profile lives;
// a profile whose lock file is there but held by no one, untouched for an
// hour and not open in Firefox, is such a leftover. A kept profile has no
// lock file and stays.
void removeLeftoverProfiles() {
  const std::string folder = SystemTempDir();
  auto names = ListDir(folder);
  if (!names.ok()) return;
  for (const auto& name : *names) {
    // mkdtemp's six characters follow the prefix.
    if (!name.starts_with(kTryPrefix) || name.size() != std::string(kTryPrefix).size() + 6) {
      continue;
    }
    std::string path = JoinPaths(folder, name);
    if (IsSymlink(path) || !IsDirectory(path)) continue;
    auto age = AgeInSeconds(path);
    if (!age.ok() || *age <= kStaleAfterSeconds) continue;
    auto real = RealPath(path);
    if (!real.ok()) continue;
    std::string lockPath = ProfileLockPath(*real);
    auto lockFile = LstatPath(lockPath);
    if (!lockFile.ok() || *lockFile != FileKind::File) continue;
    auto lock = TryLockProfile(*real);
    if (!lock.ok() || !*lock) continue;
    if (FirefoxHoldsProfile(*real)) continue;
    if (RemoveAll(*real).ok()) {
      (void)RemoveAll(lockPath);
      d("removed the leftover throw-away profile %s", *real);
    }
  }
}

// Firefox needs a graphical session; on Linux that is an X or a Wayland
// display.
Status checkDisplay(const std::string& osName) {
  if (osName != "linux") return {};
  if (!GetEnvText("DISPLAY").empty() || !GetEnvText("WAYLAND_DISPLAY").empty()) return {};
  return Errorf(
      "no display to show Firefox on: neither DISPLAY nor WAYLAND_DISPLAY is set (try needs a "
      "graphical session)");
}

// Prepares the fresh profile, installs the theme into it with the use
// workflow and runs Firefox on it until Firefox exits. Returns early, without
// starting Firefox, when nothing was installed or an interrupt came.
Status installAndRun(const Options& options, const Browser& browser, const std::string& firefox,
                     const std::string& profile, const InterruptHold& hold) {
  // A browser that numbers its releases its own way says nothing of the
  // Firefox it is built on: the profile then names no version.
  std::string known;
  if (browser.firefoxNumbering) {
    auto version = InstalledFirefoxVersion(firefox);
    if (version.ok()) known = *version;
    if (!version.ok())
      d("couldn't read the version of %s: %s", browser.name, version.error().text());
  }
  std::string prefs = FreshProfilePrefs(known);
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
  lic(kBullet, 0, "Starting %s with the theme", browser.name);
  lic(kBullet, 1, "[yellow]Waiting for you to close %s", browser.name);
  ForegroundResult run = RunInForeground(firefox, args);
  if (!run.ok() && hold.received() == 0) {
    return Errorf("while running %s: %w", CommandLineText(firefox, args), run.error());
  }
  return {};
}

// The browser --browser names, else Firefox; try starts one.
Result<const Browser*> browserToStart(const Options& options) {
  auto named = BrowsersNamed(options.Text("--browser"));
  if (!named.ok()) return named.error();
  if (named->empty()) return &BrowserById(kFirefoxId);
  if (named->size() > 1) {
    return Errorf("try starts one browser, and --browser names %d: %s", named->size(),
                  Join(*named, ", "));
  }
  return &BrowserById(named->front());
}

}  // namespace

Status RunCommandTry(const Options& options) {
  if (Status s = checkDisplay(OSName()); !s.ok()) return s;
  auto browser = browserToStart(options);
  if (!browser.ok()) return browser.error();
  auto firefox = FindBrowser((*browser)->id);
  if (!firefox.ok()) return firefox.error();

  // From here on an interrupt ends Firefox (or the step under way) and then
  // velum, after the profile is gone.
  InterruptHold hold;
  removeLeftoverProfiles();
  auto profile = MakeSystemTempDir(kTryPrefix);
  if (!profile.ok()) return Errorf("couldn't create a throw-away profile: %w", profile.error());
  const bool keep = options.Bool("--keep");
  // Also when the process is ended through exit() on the way.
  if (!keep) RemoveAtExit(*profile);
  // While this run lives, the lock tells later runs that the profile is in
  // use; a kept profile has no lock file, so that it is never removed.
  const std::string lockPath = ProfileLockPath(*profile);
  std::optional<FileLock> lock;
  if (!keep) {
    auto taken = LockProfile(*profile, 0);
    if (!taken.ok()) {
      (void)RemoveAll(*profile);
      CancelRemoveAtExit();
      return Errorf("couldn't create a throw-away profile: %w", taken.error());
    }
    lock.emplace(std::move(*taken));
  }

  Status result = installAndRun(options, **browser, *firefox, *profile, hold);

  if (keep) {
    lic(kBullet, 0, "Keeping the profile at [bold]%s", *profile);
  } else {
    lic(kBullet, 0, "Removing the throw-away profile");
    Status removed = RemoveAll(*profile);
    CancelRemoveAtExit();
    if (removed.ok()) (void)RemoveAll(lockPath);
    if (!removed.ok() && result.ok()) {
      result = Errorf("couldn't remove the throw-away profile %s: %w", *profile, removed.error());
    }
  }
  if (int signal = hold.received(); signal != 0) EndByInterrupt(signal);
  return result;
}

}  // namespace velum
