// The trees of one commit of a repository, asked of its smart-HTTP endpoint
// without git (git's first protocol, one request): "want COMMIT", "deepen 1"
// and, when the server offers it, "filter blob:none", so that the answer is
// the commit and its trees (the files too, from a server that can't leave
// them out). The answer's pack data comes on side-band channel 1; channel 3
// carries the server's error.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "fetch/git_pack.h"

namespace velum {

// The capabilities an upload-pack advertisement lists after its first
// reference ("multi_ack", "filter", "symref=HEAD:refs/heads/main", ...).
Result<std::vector<std::string>> AdvertisedCapabilities(std::string_view advertisement);

// The body of the request for the commit (with the filter when `filter`).
std::string UploadPackRequest(const std::string& commit, bool filter);

// The pack in the server's answer to that request, whose shallow lines,
// acknowledgements and progress are passed over. An error for an answer
// that is not one, for "ERR" lines and channel 3 (with the server's text,
// made visible), and for more than `maxBytes` of pack data.
Result<std::string> PackFromUploadPackResponse(std::string_view body, size_t maxBytes);

// The objects the repository at `address` (rewritten by the user's
// insteadOf rules) sends for `commit`: the commit and its trees.
Result<std::map<std::string, GitObject>> FetchCommitTrees(const std::string& address,
                                                          const std::string& commit);

}  // namespace velum
