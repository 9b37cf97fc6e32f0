// Turning the theme reference a user typed into a download address and kind.
#pragma once

#include <string>

#include "base/error.h"

namespace velum {

// The download kinds.
inline constexpr const char* kKindGit = "git";          // a Git repository, cloned
inline constexpr const char* kKindWebsite = "website";  // a zip archive on a web server
inline constexpr const char* kKindBare = "bare";        // a name for the local catalog
inline constexpr const char* kKindLocal = "local";      // a folder on disk, used in place

struct ResolvedURL {
  std::string address;  // for "local", the folder's absolute path
  std::string kind;
  std::string branch;  // the branch a /tree/BRANCH address names, else empty
  // A repository address not listed yet: its clone decides whether a
  // repository answers there (see ResolveURL's `cloneDecides`).
  bool unlisted = false;
  bool shorthand = false;  // typed as OWNER/REPOSITORY
};

// The one place that decides what a theme reference means:
// - a local folder: "/...", "./...", "../...", "~/..." or "." (kind "local");
// - an owner/repository shorthand on the default Git host (owner of letters,
//   digits, "-" and "_"; repository also with "."), listed once with git;
// - a host-qualified path without scheme ("example.com/x", made https);
// - a URL; a branch address (HOST/OWNER/REPO/tree/BRANCH, GitLab's
//   /-/tree/BRANCH, Gitea's /src/branch/BRANCH) means the repository at
//   HOST/OWNER/REPO on that branch;
// - else a catalog name (kind "bare", the text unchanged).
// A Ctrl-C while an address is listed, or a server that never answers the
// listing, ends the resolution with an error instead of trying the address
// as a zip archive.
// With `cloneDecides`, a shorthand or a forge's OWNER/REPOSITORY address is
// not listed when git will clone it anyway and no cached copy of it is to be
// compared with the remote: it comes back `unlisted`, and the caller clones
// it and lists it only when the clone fails (ListsRepository), to tell a
// missing repository from a failed download.
Result<ResolvedURL> ResolveURL(const std::string& text, bool cloneDecides = false);

// Whether a repository answers at the address, as the resolution asks it
// (with git, `git ls-remote`; without, its smart-HTTP endpoint). An error
// for Ctrl-C and a server that never answers.
Result<bool> ListsRepository(const std::string& address);

// Whether the text names a local folder (see ResolveURL).
bool IsLocalReference(const std::string& text);

// True for an absolute URL with a scheme and a host that is also acceptable
// as an HTTP request target.
bool isValidURL(const std::string& text);

// True when `git ls-remote` lists the repository at the address (without
// git: when its smart-HTTP endpoint does). Exit status 128 means "no
// repository here"; any other failure warns first.
bool isURLClonable(const std::string& address);

}  // namespace velum
