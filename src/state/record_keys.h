// How velum's records (currently.yaml, options.yaml, installed/) name a
// profile: by its folder's full path, so that two profiles whose folders
// share a name never share a record. Earlier velums named it by the folder's
// name alone; such records are moved over once the profile they belong to
// is known for certain.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "base/error.h"

namespace velum {

// The key of the profile folder at `path`: the path made absolute (from the
// working folder) and cleaned.
std::string ProfileKey(const std::string& path);

// Whether a record's key is the folder name an earlier velum wrote.
bool IsFolderNameKey(const std::string& key);

// What became of the records kept by folder name.
struct AdoptedRecords {
  std::vector<std::string> moved;      // names now kept by the path of their profile
  std::vector<std::string> ambiguous;  // names several known profiles have: left alone
};

// Moves every record kept by folder name to the key of the one profile among
// `knownPaths()` whose folder has that name (called only when there is such
// a record). A name that several of them have stays as it is and is applied
// to none; a name that none has stays for later.
Result<AdoptedRecords> AdoptFolderNameRecords(
    const std::function<std::vector<std::string>()>& knownPaths);

}  // namespace velum
