// The submodules a repository declares in its .gitmodules: where each goes
// and the address it comes from (absolute, or relative to the repository's
// own address).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace velum {

struct SubmoduleEntry {
  std::string name;  // of its [submodule "NAME"] section
  std::string path;
  std::string url;
};

// The submodules of a .gitmodules text that have both a path and a url, in
// order. Names of sections and keys in any case; values may be quoted;
// "#" and ";" begin comments.
std::vector<SubmoduleEntry> ParseGitmodules(std::string_view text);

// The address of a submodule whose url is "./REST" or "../REST" (any number
// of them), as git resolves it against the address of the repository that
// holds it; other urls as they are. An error when the ".." climb above the
// address's host.
Result<std::string> SubmoduleAddress(const std::string& superproject, const std::string& url);

// Whether a submodule's path stays inside the repository's folder: relative,
// made of names other than "", "." and "..", without backslashes, and not
// inside ".git".
bool IsSafeSubmodulePath(std::string_view path);

}  // namespace velum
