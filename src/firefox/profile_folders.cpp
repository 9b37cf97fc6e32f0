#include "firefox/profile_folders.h"

#include <re2/re2.h>

#include <algorithm>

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

// Firefox, its Developer Edition and its Nightly share one profiles.ini;
// which of them last opened a profile shows in the profile's
// compatibility.ini: a Nightly's version is an alpha ("135.0a1"), and the
// Developer Edition runs from a folder of its own name.
std::string firefoxBuildOf(const FirefoxProfile& profile) {
  auto text = ReadRegularFile(JoinPaths(profile.Path, "compatibility.ini"), 64 * 1024);
  if (profile.FirefoxName == "dev-edition-default") return kDeveloperEditionId;
  if (!text.ok()) return kFirefoxId;
  static const RE2 alpha(R"((?m)^[ \t]*LastVersion[ \t]*=[ \t]*[0-9]+\.[0-9]+a[0-9])");
  if (RE2::PartialMatch(*text, alpha)) return kNightlyId;
  static const RE2 developer(R"((?im)^[ \t]*Last(App|Platform)Dir[ \t]*=.*(developer|aurora))");
  if (RE2::PartialMatch(*text, developer)) return kDeveloperEditionId;
  return kFirefoxId;
}

// The browser whose folder holds `path`; Firefox when none does.
std::string browserHolding(const std::vector<FirefoxFolder>& folders, const std::string& path) {
  for (const FirefoxFolder& folder : folders) {
    if (IsInsidePath(path, folder.root)) return folder.browser;
  }
  return kFirefoxId;
}

size_t browserRank(const std::string& id) {
  const auto& all = KnownBrowsers();
  for (size_t i = 0; i < all.size(); ++i) {
    if (all[i].id == id) return i;
  }
  return all.size();
}

// The browsers' own lists of profiles, from every profiles.ini found;
// nothing when there is none to read, when they list no existing profile
// folder, or when one cannot be parsed (a warning then).
std::optional<std::vector<FirefoxProfile>> profilesFromIni(const std::string& osName) {
  auto folders = FirefoxFolders(osName);
  if (!folders.ok()) return std::nullopt;
  std::vector<FirefoxProfile> existing;
  std::vector<std::string> defaults;  // of every installation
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
    const std::string installsText = installs.ok() ? *installs : "";
    auto parsed = ParseProfilesIni(*text, installsText, folder.root);
    if (!parsed.ok()) {
      warn(
          "Couldn't read the list of Firefox profiles %s (%s); looking for profile folders in "
          "%s instead.",
          iniPath, parsed.error().text(), folder.root);
      return std::nullopt;
    }
    for (const auto& path : InstallDefaultPaths(*text, installsText, folder.root)) {
      defaults.push_back(CleanPath(path));
    }
    for (FirefoxProfile& profile : *parsed) {
      if (!IsDirectory(profile.Path)) {
        d("profiles.ini lists %s, which is no folder", profile.Path);
        continue;
      }
      bool seen = false;
      for (const FirefoxProfile& earlier : existing) {
        seen = seen || CleanPath(earlier.Path) == CleanPath(profile.Path);
      }
      if (seen) continue;
      profile.BrowserId = folder.browser == kFirefoxId ? firefoxBuildOf(profile) : folder.browser;
      existing.push_back(std::move(profile));
    }
  }
  if (existing.empty()) return std::nullopt;
  // Each installation's own default leads its browser's group, when the
  // group has none yet (Nightly beside Firefox in one profiles.ini).
  for (FirefoxProfile& profile : existing) {
    if (profile.IsDefault) continue;
    bool groupHasOne = false;
    for (const FirefoxProfile& other : existing) {
      groupHasOne = groupHasOne || (other.IsDefault && other.BrowserId == profile.BrowserId);
    }
    if (groupHasOne) continue;
    for (const auto& path : defaults) {
      if (path == CleanPath(profile.Path)) profile.IsDefault = true;
    }
  }
  std::stable_sort(existing.begin(), existing.end(),
                   [](const FirefoxProfile& a, const FirefoxProfile& b) {
                     size_t ra = browserRank(a.BrowserId), rb = browserRank(b.BrowserId);
                     if (ra != rb) return ra < rb;
                     return a.IsDefault && !b.IsDefault;
                   });
  return existing;
}

bool wanted(const FirefoxProfile& profile, const std::vector<std::string>& browsers) {
  if (browsers.empty()) return true;
  const std::string id = profile.BrowserId.empty() ? kFirefoxId : profile.BrowserId;
  return std::find(browsers.begin(), browsers.end(), id) != browsers.end();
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
  return BrowserFolders(osName);
}

Result<std::vector<FirefoxProfile>> ListProfiles(const std::string& osName,
                                                 const std::optional<std::string>& profilesDir,
                                                 const std::vector<std::string>& browsers) {
  std::vector<FirefoxProfile> profiles;
  if (!profilesDir || profilesDir->empty()) {
    if (auto listed = profilesFromIni(osName)) {
      for (FirefoxProfile& profile : *listed) {
        if (wanted(profile, browsers)) profiles.push_back(std::move(profile));
      }
      return profiles;
    }
  }
  auto paths = ScanProfileFolders(osName, profilesDir);
  if (!paths.ok()) return paths.error();
  auto folders = FirefoxFolders(osName);
  for (const std::string& path : *paths) {
    FirefoxProfile profile = FirefoxProfileFromPath(path);
    if (folders.ok()) profile.BrowserId = browserHolding(*folders, path);
    if (profile.BrowserId == kFirefoxId) profile.BrowserId = firefoxBuildOf(profile);
    if (wanted(profile, browsers)) profiles.push_back(std::move(profile));
  }
  return profiles;
}

FirefoxProfile ProfileAt(const std::string& osName, const std::string& path) {
  const std::string cleaned = CleanPath(path);
  if (auto listed = profilesFromIni(osName)) {
    for (FirefoxProfile& profile : *listed) {
      if (CleanPath(profile.Path) == cleaned) {
        profile.Path = path;
        return profile;
      }
    }
  }
  FirefoxProfile profile = FirefoxProfileFromPath(path);
  if (auto folders = FirefoxFolders(osName); folders.ok()) {
    profile.BrowserId = browserHolding(*folders, path);
  }
  if (profile.BrowserId == kFirefoxId) profile.BrowserId = firefoxBuildOf(profile);
  return profile;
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
                                              const std::optional<std::string>& profilesDir,
                                              const std::vector<std::string>& browsers) {
  auto profiles = ListProfiles(osName, profilesDir, browsers);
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
