// Turning the theme reference a user typed into a download address and kind.
#pragma once

#include <string>

#include "base/error.h"

namespace velum {

// The download kinds.
inline constexpr const char* kKindGit = "git";          // a Git repository, cloned
inline constexpr const char* kKindWebsite = "website";  // a zip archive on a web server
inline constexpr const char* kKindBare = "bare";        // a name for the local catalog

struct ResolvedURL {
  std::string address;
  std::string kind;
};

// Resolves an owner/repository shorthand (on the default Git host), a
// host-qualified path without scheme ("example.com/x", made https), a URL,
// or else a catalog name (kind "bare", the text unchanged).
Result<ResolvedURL> ResolveURL(const std::string& text);

// True for an absolute URL with a scheme and a host that is also acceptable
// as an HTTP request target.
bool isValidURL(const std::string& text);

// True when `git ls-remote` lists the repository at the address. Exit status
// 128 means "no repository here"; any other failure warns first.
bool isURLClonable(const std::string& address);

}  // namespace velum
