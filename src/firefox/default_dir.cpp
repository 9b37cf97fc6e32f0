#include "base/paths.h"
#include "firefox/profiles.h"
#include "platform/env.h"
#include "platform/fs.h"

namespace velum {

namespace {

// The home folder, or the error the system gives when it has none.
Result<std::string> homeFolder() {
  std::string home = HomeDir();
  if (home.empty()) {
    return Error(OSName() == "windows" ? "%userprofile% is not defined" : "$HOME is not defined");
  }
  return home;
}

// Firefox keeps its profiles in different places depending on how it was
// installed (distribution package, XDG layout, snap, flatpak); the first
// of them that exists wins.
std::string linuxProfilesDir(const std::string& home) {
  std::string classic = JoinPaths(home, ".mozilla", "firefox");
  std::string configHome = GetEnvText("XDG_CONFIG_HOME");
  if (configHome.empty()) configHome = JoinPaths(home, ".config");
  const std::string candidates[] = {
      classic,
      JoinPaths(configHome, "mozilla", "firefox"),
      JoinPaths(home, "snap", "firefox", "common", ".mozilla", "firefox"),
      JoinPaths(home, ".var", "app", "org.mozilla.firefox", ".mozilla", "firefox"),
  };
  for (const std::string& candidate : candidates) {
    if (IsDirectory(candidate)) return candidate;
  }
  return classic;
}

}  // namespace

Result<std::string> DefaultProfilesDir(const std::string& osName) {
  if (osName == "linux") {
    Result<std::string> home = homeFolder();
    if (!home.ok()) return home.error();
    return linuxProfilesDir(*home);
  }
  if (osName == "macos") {
    Result<std::string> user = LoginName();
    if (!user.ok()) return Errorf("couldn't get the current user: %w", user.error());
    return JoinPaths("/Users", *user, "Library", "Application Support", "Firefox", "Profiles");
  }
  if (osName == "windows") {
    Result<std::string> home = homeFolder();
    if (!home.ok()) return home.error();
    return JoinPaths(*home, "AppData", "Roaming", "Mozilla", "Firefox", "Profiles");
  }
  return Errorf("unknown operating system %s", osName);
}

}  // namespace velum
