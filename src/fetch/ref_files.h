// The references of a clone read from the files git keeps them in
// (.git/packed-refs and the loose files under .git/refs), without starting
// git.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace velum {

// Every reference of the clone in `folder` under one of `prefixes` (such as
// "refs/tags"), with the object it names, a symbolic reference naming its
// target's object: what `git for-each-ref --format="%(objectname)
// %(refname)" PREFIX...` lists. Nothing when the files hold anything else
// than git's usual forms (another reference store, a link, a reference to a
// missing one), so that git is asked instead.
std::optional<std::map<std::string, std::string>> RefsFromFiles(
    const std::string& folder, const std::vector<std::string>& prefixes);

}  // namespace velum
