// Whether Firefox has a profile open: while it runs it keeps a symbolic link
// named "lock" in the profile folder, pointing to "ADDRESS:+PROCESS_ID".
#pragma once

#include <string>

namespace velum {

// True when the profile's lock link names a process that exists (or cannot
// be read as ADDRESS:+ID at all).
bool FirefoxHoldsProfile(const std::string& profilePath);

}  // namespace velum
