#include "firefox/profile_folders.h"

#include <re2/re2.h>

#include "base/paths.h"
#include "console/printers.h"
#include "firefox/profiles_ini.h"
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
constexpr size_t kMaxIniBytes = 1 << 20;

bool looksLikeProfileFolder(const std::string& name) {
  static const RE2 pattern(R"([a-z0-9]{8}\.\w+)");
  return RE2::PartialMatch(name, pattern);
}

// Firefox's own list of profiles, from the first profiles.ini found; nothing
// when there is none to read, when it lists no existing profile folder, or
// when it cannot be parsed (a warning then).
std::optional<std::vector<FirefoxProfile>> profilesFromIni(const std::string& osName) {
  auto folders = FirefoxFolders(osName);
  if (!folders.ok()) return std::nullopt;
  for (const FirefoxFolder& folder : *folders) {
    std::string iniPath = JoinPaths(folder.root, "profiles.ini");
    auto kind = StatPath(iniPath);
    if (!kind.ok() || *kind == FileKind::Missing) continue;
    auto text = ReadRegularFile(iniPath, kMaxIniBytes);
    if (!text.ok()) {
      d("couldn't read %s: %s", iniPath, text.error().text());
      return std::nullopt;
    }
    auto installs = ReadRegularFile(JoinPaths(folder.root, "installs.ini"), kMaxIniBytes);
    auto parsed = ParseProfilesIni(*text, installs.ok() ? *installs : "", folder.root);
    if (!parsed.ok()) {
      warn("Couldn't read the list of Firefox profiles %s (%s); looking for profile folders in "
           "%s instead.",
           iniPath, parsed.error().text(), folder.root);
      return std::nullopt;
    }
    std::vector<FirefoxProfile> existing;
    for (FirefoxProfile& profile : *parsed) {
      if (IsDirectory(profile.Path)) {
        existing.push_back(std::move(profile));
      } else {
        d("profiles.ini lists %s, which is no folder", profile.Path);
      }
    }
    if (existing.empty()) return std::nullopt;
    return existing;
  }
  return std::nullopt;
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
    auto folders = FirefoxFolders(osName);
    if (!folders.ok()) return folders.error();
    return JoinPaths(folders->front().root, "Profiles");
  }
  return Errorf("unknown operating system %s", osName);
}

Result<std::vector<FirefoxFolder>> FirefoxFolders(const std::string& osName) {
  if (osName == "linux") {
    Result<std::string> home = homeFolder();
    if (!home.ok()) return home.error();
    std::string configHome = GetEnvText("XDG_CONFIG_HOME");
    if (configHome.empty()) configHome = JoinPaths(*home, ".config");
    std::string cacheHome = GetEnvText("XDG_CACHE_HOME");
    if (cacheHome.empty()) cacheHome = JoinPaths(*home, ".cache");
    // A snap and a flatpak each have a home of their own, with its own cache.
    std::string snap = JoinPaths(*home, "snap", "firefox", "common");
    std::string flatpak = JoinPaths(*home, ".var", "app", "org.mozilla.firefox");
    return std::vector<FirefoxFolder>{
        {JoinPaths(*home, ".mozilla", "firefox"), JoinPaths(cacheHome, "mozilla", "firefox")},
        {JoinPaths(configHome, "mozilla", "firefox"), JoinPaths(cacheHome, "mozilla", "firefox")},
        {JoinPaths(snap, ".mozilla", "firefox"), JoinPaths(snap, ".cache", "mozilla", "firefox")},
        {JoinPaths(flatpak, ".mozilla", "firefox"),
         JoinPaths(flatpak, "cache", "mozilla", "firefox")},
    };
  }
  if (osName == "macos") {
    Result<std::string> user = LoginName();
    if (!user.ok()) return Errorf("couldn't get the current user: %w", user.error());
    std::string library = JoinPaths("/Users", *user, "Library");
    return std::vector<FirefoxFolder>{{JoinPaths(library, "Application Support", "Firefox"),
                                       JoinPaths(library, "Caches", "Firefox")}};
  }
  if (osName == "windows") {
    Result<std::string> home = homeFolder();
    if (!home.ok()) return home.error();
    std::string roaming = GetEnvText("APPDATA");
    if (roaming.empty()) roaming = JoinPaths(*home, "AppData", "Roaming");
    std::string local = GetEnvText("LOCALAPPDATA");
    if (local.empty()) local = JoinPaths(*home, "AppData", "Local");
    return std::vector<FirefoxFolder>{
        {JoinPaths(roaming, "Mozilla", "Firefox"), JoinPaths(local, "Mozilla", "Firefox")}};
  }
  return Errorf("unknown operating system %s", osName);
}

Result<std::vector<FirefoxProfile>> ListProfiles(const std::string& osName,
                                                 const std::optional<std::string>& profilesDir) {
  if (!profilesDir || profilesDir->empty()) {
    if (auto listed = profilesFromIni(osName)) return std::move(*listed);
  }
  auto paths = ScanProfileFolders(osName, profilesDir);
  if (!paths.ok()) return paths.error();
  std::vector<FirefoxProfile> profiles;
  for (const std::string& path : *paths) profiles.push_back(FirefoxProfileFromPath(path));
  return profiles;
}

std::optional<std::string> ProfileNamedInFirefox(const std::string& osName,
                                                 const std::string& name) {
  auto dir = DefaultProfilesDir(osName);
  if (dir.ok() && IsDirectory(JoinPaths(*dir, name))) return std::nullopt;
  auto listed = profilesFromIni(osName);
  if (!listed) return std::nullopt;
  for (const FirefoxProfile& profile : *listed) {
    if (!profile.FirefoxName.empty() && profile.FirefoxName == name) return profile.Path;
  }
  return std::nullopt;
}

Result<std::vector<std::string>> ProfilePaths(const std::string& osName,
                                              const std::optional<std::string>& profilesDir) {
  auto profiles = ListProfiles(osName, profilesDir);
  if (!profiles.ok()) return profiles.error();
  std::vector<std::string> paths;
  for (const FirefoxProfile& profile : *profiles) paths.push_back(profile.Path);
  return paths;
}

Result<std::vector<std::string>> ScanProfileFolders(const std::string& osName,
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

Status CheckProfileFolder(const std::string& osName, const std::string& path) {
  auto kind = StatPath(path);
  if (kind.ok() && *kind == FileKind::Missing) return {};
  // A profile Firefox lists itself is one, even before Firefox first ran it.
  if (auto listed = profilesFromIni(osName)) {
    for (const FirefoxProfile& profile : *listed) {
      if (CleanPath(profile.Path) == CleanPath(path)) return {};
    }
  }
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
