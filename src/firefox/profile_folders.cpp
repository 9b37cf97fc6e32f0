#include "firefox/profile_folders.h"

#include <re2/re2.h>

#include "base/paths.h"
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

// Firefox names profile folders with eight random characters, a dot and the
// profile's name; the match may sit anywhere in the folder name.
bool looksLikeProfileFolder(const std::string& name) {
  static const RE2 pattern(R"([a-z0-9]{8}\.\w+)");
  return RE2::PartialMatch(name, pattern);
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

Result<std::vector<std::string>> ProfilePaths(const std::string& osName,
                                              const std::optional<std::string>& profilesDir) {
  std::string folder;
  if (profilesDir && !profilesDir->empty()) {
    folder = *profilesDir;
  } else {
    Result<std::string> found = DefaultProfilesDir(osName);
    if (!found.ok()) {
      return Errorf("couldn't get the profiles folder: %w. Try to use --profiles-dir",
                    found.error());
    }
    folder = *found;
  }

  Result<std::vector<std::string>> entries = ListDir(folder);
  if (!entries.ok()) return Errorf("couldn't read %s: %w", folder, entries.error());

  std::vector<std::string> paths;
  for (const std::string& name : *entries) {
    if (!looksLikeProfileFolder(name)) continue;
    std::string path = JoinPaths(folder, name);
    Result<FileKind> kind = StatPath(path);
    if (kind.ok() && *kind == FileKind::Directory) paths.push_back(path);
  }
  return paths;
}

Status CheckProfileFolder(const std::string& path) {
  auto kind = StatPath(path);
  if (kind.ok() && *kind == FileKind::Missing) return {};
  for (const char* mark : {"prefs.js", "times.json"}) {
    auto found = StatPath(JoinPaths(path, mark));
    if (found.ok() && *found == FileKind::File) return {};
  }
  return Errorf(
      "%s doesn't look like a Firefox profile folder: it has neither prefs.js nor "
      "times.json",
      path);
}

Error NoProfileFound(const std::string& osName, const std::optional<std::string>& profilesDir) {
  std::string folder = "the profiles folder";
  if (profilesDir && !profilesDir->empty()) {
    folder = *profilesDir;
  } else if (Result<std::string> found = DefaultProfilesDir(osName); found.ok()) {
    folder = *found;
  }
  return Errorf(
      "found no Firefox profile in %s: start Firefox once to make one, or name the folder that "
      "holds them with --profiles-dir",
      folder);
}

}  // namespace velum
