// The process environment and facts about the user and the system.
#pragma once

#include <optional>
#include <string>

#include "base/error.h"

namespace velum {

// The variable's value; nothing when it is not set.
std::optional<std::string> GetEnv(const std::string& name);
// The variable's value, or the empty text when it is not set.
std::string GetEnvText(const std::string& name);

// The current user's home folder as the system reports it (USERPROFILE on
// Windows, HOME elsewhere); empty when none is known.
std::string HomeDir();

// The current user's login name.
Result<std::string> LoginName();

// What separates the folders of a list such as PATH: ':', or ';' on Windows
// where ':' belongs to drive letters.
char PathListSeparator();

// "linux", "macos" or "windows": the system the program runs on.
std::string OSName();

Result<std::string> WorkingDir();

}  // namespace velum
