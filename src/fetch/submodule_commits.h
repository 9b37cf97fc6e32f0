// The commit a repository records for a submodule: the entry of mode 160000
// (a "gitlink") at the submodule's path in the tree of the repository's
// commit.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/error.h"
#include "fetch/git_pack.h"

namespace velum {

struct TreeEntry {
  std::string mode;  // "100644", "40000", "160000", ...
  std::string name;
  std::string id;    // 40 hexadecimal digits
};

// The entries of a tree object's data. An error for data that is not one.
Result<std::vector<TreeEntry>> ParseTree(std::string_view data);

// The commit recorded at `path` ("a/b") in the tree of `commit`, walking the
// trees among `objects` (a pack's); nothing when the path holds no
// submodule (git passes over the .gitmodules entries of such paths too). An
// error when an object is missing.
Result<std::optional<std::string>> SubmoduleCommit(const std::map<std::string, GitObject>& objects,
                                    const std::string& commit, const std::string& path);

}  // namespace velum
