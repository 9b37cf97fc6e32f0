// Where the program of Firefox, or of a browser built from it, is found on
// each system.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "base/error.h"

namespace velum {

// The places to look for Firefox, in order: each a program name to look up
// on PATH, or a full path.
// - Windows: the paths registered under App Paths\firefox.exe (`registered`,
//   the current user's before the machine's), then firefox.exe in
//   "Mozilla Firefox" under %ProgramFiles%, %ProgramW6432% and
//   %ProgramFiles(x86)%, then "firefox" on PATH;
// - elsewhere: "firefox", then "firefox-esr", on PATH.
// `env` reads an environment variable (empty when it is not set).
std::vector<std::string> FirefoxCandidates(const std::string& osName,
                                           const std::vector<std::string>& registered,
                                           const std::function<std::string(const std::string&)>& env);

// The places to look for the program of the browser with that id (see
// browsers.h), in the same order as for Firefox: on Windows the paths
// registered under App Paths for the browser's executable (`registered`),
// then the executable in the browser's folder under each of the program
// folders, then its name on PATH; elsewhere its program names on PATH.
// Firefox's places for an unknown id.
std::vector<std::string> BrowserCandidates(
    const std::string& osName, const std::string& browserId,
    const std::vector<std::string>& registered,
    const std::function<std::string(const std::string&)>& env);

// The executable's name under App Paths on Windows ("librewolf.exe"), or
// empty for a browser that registers none of its own.
std::string BrowserAppPathsName(const std::string& browserId);

// The first of FirefoxCandidates for this system that exists as a program.
Result<std::string> FindFirefox();

// The first of BrowserCandidates for this system that exists as a program;
// an error naming the browser and where it was looked for otherwise.
Result<std::string> FindBrowser(const std::string& browserId);

// The program to start for Firefox where it is only needed to open pages: on
// Windows the one FindFirefox finds, elsewhere (and when none is found)
// "firefox", looked up on PATH when it is started.
std::string FirefoxToStart();

}  // namespace velum
