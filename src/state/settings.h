// Settings of the system that are not per-user files.
#pragma once

#include <string>

namespace velum {

// The base address of the Git host that owner/repository shorthands refer to,
// ending in "/": "https://github.com/", or VELUM_GIT_HOST when it is set and
// not empty (a final "/" is added when missing).
std::string DefaultGitHostBase();

}  // namespace velum
