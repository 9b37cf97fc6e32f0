// Programs registered with the system under their executable's name (on
// Windows, the "App Paths" of the registry).
#pragma once

#include <string>
#include <vector>

namespace velum {

// The paths registered for the executable `exeName` ("firefox.exe"): on
// Windows the default values of
// SOFTWARE\Microsoft\Windows\CurrentVersion\App Paths\EXENAME, the current
// user's (HKEY_CURRENT_USER) first, then the machine's (HKEY_LOCAL_MACHINE),
// with surrounding quotes taken off. Empty elsewhere, or when none is
// registered.
std::vector<std::string> RegisteredAppPaths(const std::string& exeName);

}  // namespace velum
