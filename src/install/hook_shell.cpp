#include "install/hook_shell.h"

#include "platform/env.h"
#include "platform/process.h"

namespace velum {

namespace {

bool isSeparator(char c) {
  return c == '\\' || c == '/';
}

std::string withoutTrailingSeparators(std::string folder) {
  while (!folder.empty() && isSeparator(folder.back())) folder.pop_back();
  return folder;
}

// The folder that holds `path` (either separator), or empty.
std::string parentOf(const std::string& path) {
  std::string trimmed = withoutTrailingSeparators(path);
  size_t at = trimmed.size();
  while (at > 0 && !isSeparator(trimmed[at - 1])) --at;
  if (at == 0) return "";
  return withoutTrailingSeparators(trimmed.substr(0, at));
}

std::string lowerAscii(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

std::string lastElement(const std::string& path) {
  std::string trimmed = withoutTrailingSeparators(path);
  size_t at = trimmed.size();
  while (at > 0 && !isSeparator(trimmed[at - 1])) --at;
  return lowerAscii(trimmed.substr(at));
}

// Git for Windows' root folder from the git.exe in it: Git\cmd\git.exe,
// Git\bin\git.exe or Git\mingw64\bin\git.exe; empty for any other place.
std::string gitRootOf(const std::string& gitPath) {
  std::string folder = parentOf(gitPath);
  std::string name = lastElement(folder);
  if (name == "cmd") return parentOf(folder);
  if (name == "bin") {
    std::string above = parentOf(folder);
    std::string aboveName = lastElement(above);
    if (aboveName == "mingw64" || aboveName == "mingw32" || aboveName == "usr") {
      return parentOf(above);
    }
    return above;
  }
  return "";
}

}  // namespace

std::vector<std::string> BashCandidates(const std::string& osName,
                                        const std::function<std::string(const std::string&)>& env,
                                        const std::optional<std::string>& gitOnPath) {
  if (osName != "windows") return {"bash"};
  std::vector<std::string> roots;
  for (const char* variable : {"ProgramFiles", "ProgramW6432"}) {
    std::string folder = withoutTrailingSeparators(env(variable));
    if (!folder.empty()) roots.push_back(folder + "\\Git");
  }
  if (std::string local = withoutTrailingSeparators(env("LOCALAPPDATA")); !local.empty()) {
    roots.push_back(local + "\\Programs\\Git");
  }
  if (gitOnPath) {
    if (std::string root = gitRootOf(*gitOnPath); !root.empty()) roots.push_back(root);
  }
  std::vector<std::string> candidates;
  for (const std::string& root : roots) {
    std::string bash = root + "\\bin\\bash.exe";
    bool seen = false;
    for (const std::string& c : candidates) seen = seen || lowerAscii(c) == lowerAscii(bash);
    if (!seen) candidates.push_back(bash);
  }
  return candidates;
}

std::optional<std::string> FindHookShell() {
  const std::string osName = OSName();
  std::optional<std::string> git;
  if (osName == "windows") git = FindProgram("git");
  for (const std::string& candidate : BashCandidates(osName, GetEnvText, git)) {
    if (auto found = FindProgram(candidate)) return found;
  }
  return std::nullopt;
}

std::string HookPathText(const std::string& osName, const std::string& path) {
  if (osName != "windows") return path;
  std::string text = path;
  for (char& c : text) {
    if (c == '\\') c = '/';
  }
  return text;
}

std::string MissingHookShellReason() {
  if (OSName() == "windows") {
    return "Git for Windows' bash.exe was not found (install Git for Windows)";
  }
  return "it is not on PATH";
}

}  // namespace velum
