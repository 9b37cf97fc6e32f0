// A remote repository's references as `git ls-remote` lists them in git's
// first protocol: one "OBJECT-ID<tab>REFERENCE" line each, in the server's
// order ("HEAD" first when the server names it, a peeled tag "refs/tags/T^{}"
// after its tag). The listing is kept beside a cached theme to tell whether
// the remote changed since, whether it came from git or over HTTP.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"

namespace velum {

// The listing in a smart-HTTP reference advertisement (the body of
// "info/refs?service=git-upload-pack": a "# service=git-upload-pack"
// pkt-line, a flush, then the references, the first with the server's
// capabilities). An error when the body is not such an advertisement.
Result<std::string> ListingFromAdvertisement(std::string_view body);

// Whether the body begins as a smart-HTTP advertisement of git-upload-pack.
bool IsUploadPackAdvertisement(std::string_view body);

// The commit a listing gives for a reference: "HEAD", a branch name (or a
// full "refs/heads/..." name) or a tag name (the commit an annotated tag
// points to when the listing has it); nothing when the listing lacks it.
// Branches are looked for before tags.
std::optional<std::string> CommitInListing(std::string_view listing, const std::string& ref);

// Whether the text is a full object id (40 or 64 lower-case hexadecimal digits).
bool IsObjectId(std::string_view text);

}  // namespace velum
