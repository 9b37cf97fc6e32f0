#include "firefox/firefox_program.h"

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

}  // namespace

std::vector<std::string> FirefoxCandidates(
    const std::string& osName, const std::vector<std::string>& registered,
    const std::function<std::string(const std::string&)>& env) {
  if (osName != "windows") return {"firefox", "firefox-esr"};
  std::vector<std::string> candidates = registered;
  for (const char* variable : {"ProgramFiles", "ProgramW6432", "ProgramFiles(x86)"}) {
    std::string folder = env(variable);
    if (folder.empty()) continue;
    std::string path = underFolder(folder, "Mozilla Firefox\\firefox.exe");
    bool seen = false;
    for (const std::string& c : candidates) seen = seen || c == path;
    if (!seen) candidates.push_back(path);
  }
  candidates.push_back("firefox");
  return candidates;
}

Result<std::string> FindFirefox() {
  const std::string osName = OSName();
  for (const std::string& candidate :
       FirefoxCandidates(osName, RegisteredAppPaths("firefox.exe"), GetEnvText)) {
    if (auto found = FindProgram(candidate)) return *found;
  }
  if (osName == "windows") {
    return Errorf(
        "couldn't find Firefox: it is not registered under App Paths, not in %%ProgramFiles%%\\"
        "Mozilla Firefox and not on the search path");
  }
  return Errorf("couldn't find firefox (or firefox-esr) on the search path");
}

std::string FirefoxToStart() {
  if (OSName() != "windows") return "firefox";
  auto found = FindFirefox();
  return found.ok() ? *found : "firefox";
}

}  // namespace velum
