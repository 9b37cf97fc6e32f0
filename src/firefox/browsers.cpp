#include "firefox/browsers.h"

#include <algorithm>

#include "base/paths.h"
#include "base/text.h"
#include "platform/env.h"

namespace velum {

namespace {

std::string lowerAscii(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// Where each browser keeps its profiles.ini: on Linux a dot-folder of the
// home folder (inside the sandbox's own home for a flatpak or a snap) and,
// for the browsers that follow the XDG base directories, a folder of
// $XDG_CONFIG_HOME; under %APPDATA% on Windows and under ~/Library/Application
// Support on macOS.
struct Places {
  const char* id;
  const char* linuxFolder;    // below the home folder: ".librewolf"
  const char* xdgFolder;      // below $XDG_CONFIG_HOME (and the cache home), or nullptr
  const char* flatpakApp;     // the flatpak's application id, or nullptr
  const char* flatpakFolder;  // below the flatpak's folder, when not linuxFolder
  const char* oldFlatpakApp;  // an earlier application id of the flatpak, or nullptr
  const char* snapName;       // the snap's name, or nullptr
  const char* windowsFolder;  // below %APPDATA% (and %LOCALAPPDATA%)
  const char* macFolder;      // below ~/Library/Application Support (and Caches)
};

// Firefox itself is listed apart: it has an XDG folder too and keeps its
// folders one level deeper (".mozilla/firefox", "Mozilla\Firefox").
// Zen (from 1.18.6) and Floorp (its packages) follow the XDG base directories
// and keep using their dot-folder where one is there already. Mullvad Browser
// names its folders after its vendor as Firefox does (".mullvad/mullvadbrowser");
// its flatpak gives the browser the home ".mullvad-browser" of its own.
constexpr Places kForks[] = {
    {"librewolf", ".librewolf", nullptr, "io.gitlab.librewolf-community", nullptr, nullptr,
     "librewolf", "librewolf", "LibreWolf"},
    {"floorp", ".floorp", "floorp", "one.ablaze.floorp", nullptr, nullptr, "floorp", "Floorp",
     "Floorp"},
    {"waterfox", ".waterfox", nullptr, "net.waterfox.waterfox", nullptr, nullptr, "waterfox",
     "Waterfox", "Waterfox"},
    {"zen", ".zen", "zen", "app.zen_browser.zen", nullptr, "io.github.zen_browser.zen",
     "zen-browser", "zen", "zen"},
    {"mullvad-browser", ".mullvad/mullvadbrowser", nullptr, "net.mullvad.MullvadBrowser",
     ".mullvad-browser/.mullvad/mullvadbrowser", nullptr, nullptr, "Mullvad\\MullvadBrowser",
     "MullvadBrowser"},
};

Result<std::string> homeFolder() {
  std::string home = HomeDir();
  if (home.empty()) {
    return Error(OSName() == "windows" ? "%userprofile% is not defined" : "$HOME is not defined");
  }
  return home;
}

std::string envOr(const char* name, const std::string& fallback) {
  std::string value = GetEnvText(name);
  return value.empty() ? fallback : value;
}

// A folder name written with "\" for Windows, as its parts.
std::string windowsJoin(const std::string& base, const std::string& folder) {
  std::string out = base;
  for (const auto& part : Split(folder, "\\")) out = JoinPaths(out, part);
  return out;
}

std::vector<FirefoxFolder> linuxFolders(const std::string& home) {
  const std::string configHome = envOr("XDG_CONFIG_HOME", JoinPaths(home, ".config"));
  const std::string cacheHome = envOr("XDG_CACHE_HOME", JoinPaths(home, ".cache"));
  // A snap and a flatpak each have a home of their own, with its own cache.
  const std::string snap = JoinPaths(home, "snap", "firefox", "common");
  const std::string flatpak = JoinPaths(home, ".var", "app", "org.mozilla.firefox");
  const std::string firefoxCache = JoinPaths(cacheHome, "mozilla", "firefox");
  std::vector<FirefoxFolder> folders = {
      {JoinPaths(home, ".mozilla", "firefox"), firefoxCache, kFirefoxId},
      {JoinPaths(configHome, "mozilla", "firefox"), firefoxCache, kFirefoxId},
      {JoinPaths(snap, ".mozilla", "firefox"), JoinPaths(snap, ".cache", "mozilla", "firefox"),
       kFirefoxId},
      {JoinPaths(flatpak, ".mozilla", "firefox"), JoinPaths(flatpak, "cache", "mozilla", "firefox"),
       kFirefoxId},
  };
  for (const Places& fork : kForks) {
    // ".librewolf" keeps its cache in ~/.cache/librewolf.
    const std::string cacheName = std::string(fork.linuxFolder).substr(1);
    folders.push_back(
        {JoinPaths(home, fork.linuxFolder), JoinPaths(cacheHome, cacheName), fork.id});
    if (fork.xdgFolder) {
      folders.push_back(
          {JoinPaths(configHome, fork.xdgFolder), JoinPaths(cacheHome, fork.xdgFolder), fork.id});
    }
    if (fork.snapName) {
      std::string common = JoinPaths(home, "snap", fork.snapName, "common");
      folders.push_back(
          {JoinPaths(common, fork.linuxFolder), JoinPaths(common, ".cache", cacheName), fork.id});
    }
    for (const char* app : {fork.flatpakApp, fork.oldFlatpakApp}) {
      if (!app) continue;
      std::string folder = JoinPaths(home, ".var", "app", app);
      folders.push_back(
          {JoinPaths(folder, fork.flatpakFolder ? fork.flatpakFolder : fork.linuxFolder),
           JoinPaths(folder, "cache", cacheName), fork.id});
    }
  }
  return folders;
}

}  // namespace

const std::vector<Browser>& KnownBrowsers() {
  static const std::vector<Browser> browsers = {
      {kFirefoxId, "Firefox", true},
      {kDeveloperEditionId, "Firefox Developer Edition", true},
      {kNightlyId, "Firefox Nightly", true},
      {"librewolf", "LibreWolf", true},
      {"floorp", "Floorp", false},
      {"waterfox", "Waterfox", false},
      {"zen", "Zen", false},
      {"mullvad-browser", "Mullvad Browser", false},
  };
  return browsers;
}

const Browser& BrowserById(const std::string& id) {
  for (const Browser& browser : KnownBrowsers()) {
    if (browser.id == id) return browser;
  }
  return KnownBrowsers().front();
}

Result<std::vector<std::string>> BrowsersNamed(const std::string& list) {
  std::vector<std::string> ids;
  for (const auto& raw : Split(list, ",")) {
    const std::string entry = lowerAscii(TrimSpace(raw));
    if (entry.empty()) continue;
    const Browser* found = nullptr;
    for (const Browser& browser : KnownBrowsers()) {
      if (entry == browser.id || entry == lowerAscii(browser.name)) found = &browser;
    }
    if (!found) {
      const std::u32string typed = ToCodePoints(entry);
      std::string closest;
      size_t best = entry.size();
      for (const Browser& browser : KnownBrowsers()) {
        size_t distance = Levenshtein(typed, ToCodePoints(browser.id));
        if (distance < best) {
          best = distance;
          closest = browser.id;
        }
      }
      std::vector<std::string> all;
      for (const Browser& browser : KnownBrowsers()) all.push_back(browser.id);
      if (!closest.empty() && best <= std::max<size_t>(2, entry.size() / 3)) {
        return Errorf("unknown browser %q: did you mean %s? (velum knows %s)", TrimSpace(raw),
                      closest, Join(all, ", "));
      }
      return Errorf("unknown browser %q (velum knows %s)", TrimSpace(raw), Join(all, ", "));
    }
    if (std::find(ids.begin(), ids.end(), found->id) == ids.end()) ids.push_back(found->id);
  }
  return ids;
}

Result<std::vector<FirefoxFolder>> BrowserFolders(const std::string& osName) {
  if (osName == "linux") {
    Result<std::string> home = homeFolder();
    if (!home.ok()) return home.error();
    return linuxFolders(*home);
  }
  if (osName == "macos") {
    Result<std::string> user = LoginName();
    if (!user.ok()) return Errorf("couldn't get the current user: %w", user.error());
    const std::string library = JoinPaths("/Users", *user, "Library");
    std::vector<FirefoxFolder> folders = {{JoinPaths(library, "Application Support", "Firefox"),
                                           JoinPaths(library, "Caches", "Firefox"), kFirefoxId}};
    for (const Places& fork : kForks) {
      folders.push_back({JoinPaths(library, "Application Support", fork.macFolder),
                         JoinPaths(library, "Caches", fork.macFolder), fork.id});
    }
    return folders;
  }
  if (osName == "windows") {
    Result<std::string> home = homeFolder();
    if (!home.ok()) return home.error();
    const std::string roaming = envOr("APPDATA", JoinPaths(*home, "AppData", "Roaming"));
    const std::string local = envOr("LOCALAPPDATA", JoinPaths(*home, "AppData", "Local"));
    std::vector<FirefoxFolder> folders = {{JoinPaths(roaming, "Mozilla", "Firefox"),
                                           JoinPaths(local, "Mozilla", "Firefox"), kFirefoxId}};
    for (const Places& fork : kForks) {
      folders.push_back({windowsJoin(roaming, fork.windowsFolder),
                         windowsJoin(local, fork.windowsFolder), fork.id});
    }
    return folders;
  }
  return Errorf("unknown operating system %s", osName);
}

}  // namespace velum
