#include "firefox/firefox_program.h"

#include "base/format.h"
#include "base/text.h"
#include "firefox/browsers.h"
#include "platform/app_paths.h"
#include "platform/env.h"
#include "platform/process.h"

namespace velum {

namespace {

// A Windows folder from the environment and the parts below it.
std::string underFolder(std::string folder, const std::string& rest) {
  while (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
  return folder + "\\" + rest;
}

// How each browser's program is named and where its installer puts it.
struct Program {
  const char* id;
  std::vector<const char*> names;  // on PATH outside Windows, in order
  const char* appPaths;            // its key under App Paths, or nullptr
  const char* folder;              // below the program folders on Windows
  const char* windowsName;         // on PATH on Windows, or nullptr
};

const std::vector<Program>& programs() {
  // Developer Edition and Nightly install a firefox.exe of their own beside
  // Firefox's: App Paths' firefox.exe and "firefox" on PATH are Firefox's.
  static const std::vector<Program> table = {
      {kFirefoxId, {"firefox", "firefox-esr"}, "firefox.exe", "Mozilla Firefox", "firefox"},
      {kDeveloperEditionId,
       {"firefox-developer-edition", "firefox-devedition"},
       nullptr,
       "Firefox Developer Edition",
       nullptr},
      {kNightlyId, {"firefox-nightly"}, nullptr, "Firefox Nightly", nullptr},
      {"librewolf", {"librewolf"}, "librewolf.exe", "LibreWolf", "librewolf"},
      {"floorp", {"floorp"}, "floorp.exe", "Ablaze Floorp", "floorp"},
      {"waterfox", {"waterfox"}, "waterfox.exe", "Waterfox", "waterfox"},
      {"zen", {"zen-browser", "zen"}, "zen.exe", "Zen Browser", "zen"},
      {"mullvad-browser",
       {"mullvad-browser"},
       "mullvadbrowser.exe",
       "Mullvad Browser\\Browser",
       "mullvadbrowser"},
  };
  return table;
}

const Program& programOf(const std::string& browserId) {
  for (const Program& program : programs()) {
    if (program.id == browserId) return program;
  }
  return programs().front();
}

std::string executableName(const Program& program) {
  return program.appPaths ? program.appPaths : "firefox.exe";
}

}  // namespace

std::vector<std::string> BrowserCandidates(
    const std::string& osName, const std::string& browserId,
    const std::vector<std::string>& registered,
    const std::function<std::string(const std::string&)>& env) {
  const Program& program = programOf(browserId);
  if (osName != "windows") return {program.names.begin(), program.names.end()};
  std::vector<std::string> candidates;
  auto add = [&](const std::string& path) {
    for (const std::string& c : candidates) {
      if (c == path) return;
    }
    candidates.push_back(path);
  };
  if (program.appPaths) {
    for (const std::string& path : registered) add(path);
  }
  for (const char* variable : {"ProgramFiles", "ProgramW6432", "ProgramFiles(x86)"}) {
    std::string folder = env(variable);
    if (folder.empty()) continue;
    add(underFolder(folder, std::string(program.folder) + "\\" + executableName(program)));
  }
  if (program.windowsName) add(program.windowsName);
  return candidates;
}

std::vector<std::string> FirefoxCandidates(
    const std::string& osName, const std::vector<std::string>& registered,
    const std::function<std::string(const std::string&)>& env) {
  return BrowserCandidates(osName, kFirefoxId, registered, env);
}

std::string BrowserAppPathsName(const std::string& browserId) {
  const char* name = programOf(browserId).appPaths;
  return name ? name : "";
}

Result<std::string> FindBrowser(const std::string& browserId) {
  const std::string osName = OSName();
  const Program& program = programOf(browserId);
  const std::string appPaths = BrowserAppPathsName(program.id);
  std::vector<std::string> registered;
  if (!appPaths.empty()) registered = RegisteredAppPaths(appPaths);
  for (const std::string& candidate :
       BrowserCandidates(osName, program.id, registered, GetEnvText)) {
    if (auto found = FindProgram(candidate)) return *found;
  }
  const std::string name = BrowserById(program.id).name;
  if (program.id == std::string(kFirefoxId)) {
    if (osName == "windows") {
      return Errorf(
          "couldn't find Firefox: it is not registered under App Paths, not in %%ProgramFiles%%\\"
          "Mozilla Firefox and not on the search path");
    }
    return Errorf("couldn't find firefox (or firefox-esr) on the search path");
  }
  if (osName == "windows") {
    return Errorf("couldn't find %s: is it installed? It is not %sin %%ProgramFiles%%\\%s%s", name,
                  appPaths.empty() ? "" : "registered under App Paths, not ", program.folder,
                  program.windowsName ? " and not on the search path" : "");
  }
  std::vector<std::string> names(program.names.begin(), program.names.end());
  return Errorf("couldn't find %s: is it installed? There is no %s on the search path", name,
                Join(names, " or "));
}

Result<std::string> FindFirefox() {
  return FindBrowser(kFirefoxId);
}

std::string FirefoxToStart() {
  if (OSName() != "windows") return "firefox";
  auto found = FindFirefox();
  return found.ok() ? *found : "firefox";
}

}  // namespace velum
