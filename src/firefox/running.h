// Whether Firefox has a profile open. On Linux and macOS, while it runs it
// keeps a symbolic link named "lock" in the profile folder, pointing to
// "ADDRESS:+PROCESS_ID"; on Windows it keeps the file "parent.lock" open
// without sharing it, so that nobody else can open it.
#pragma once

#include <string>

namespace velum {

// On the system named ("linux", "macos", "windows"): elsewhere than Windows,
// true when the profile's lock link names a process that exists (or cannot
// be read as ADDRESS:+ID at all); on Windows, true when the profile has a
// parent.lock that cannot be opened.
bool FirefoxHoldsProfileOn(const std::string& osName, const std::string& profilePath);

// The same on the system velum runs on.
bool FirefoxHoldsProfile(const std::string& profilePath);

}  // namespace velum
