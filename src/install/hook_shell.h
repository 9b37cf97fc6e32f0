// The bash that runs a theme's hooks.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace velum {

// The places to look for bash, in order: each a program name to look up on
// PATH, or a full path.
// - Windows: Git for Windows' bash.exe where it installs, under
//   %ProgramFiles%, %ProgramW6432% and %LOCALAPPDATA%\Programs (each
//   Git\bin\bash.exe), then the one that belongs to `gitOnPath`, the git.exe
//   found on PATH (Git\cmd\git.exe, Git\bin\git.exe or
//   Git\mingw64\bin\git.exe: Git\bin\bash.exe). Not bash on PATH: on Windows
//   that is mostly the one that runs in a Linux subsystem, where the
//   profile's path means nothing.
// - elsewhere: "bash" on PATH.
// `env` reads an environment variable (empty when it is not set).
std::vector<std::string> BashCandidates(const std::string& osName,
                                        const std::function<std::string(const std::string&)>& env,
                                        const std::optional<std::string>& gitOnPath);

// The bash to run hooks with: the first of BashCandidates that exists as a
// program; nothing when there is none.
std::optional<std::string> FindHookShell();

// Why hooks cannot run when FindHookShell finds nothing, for "bash is needed
// to run the hook %q, and ...".
std::string MissingHookShellReason();

// A path as hooks get it (the {{profile_path}} tag and VELUM_PROFILE_PATH):
// unchanged, but on Windows with "/" for "\\" ("C:/Users/..."), which Git for
// Windows' bash takes as it is, where a backslash would escape the next
// character in an unquoted word.
std::string HookPathText(const std::string& osName, const std::string& path);

}  // namespace velum
