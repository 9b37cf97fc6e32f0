// A theme's revisions per Firefox release: how its repository names the
// revision made for each release, and which one fits a profile's Firefox.
//
// A manifest's `revisions` text is KIND PATTERN: KIND is "tags" or
// "branches", PATTERN a reference name holding "{firefox}" once, which
// stands for a Firefox release number, optionally with more numbers after
// dots ("tags v{firefox}" matches v115, v128 and v149.1: the revisions for
// Firefox 115, 128 and 149, the last a second revision for 149). The
// theme's default branch serves the newest Firefox.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/error.h"

namespace velum {

struct RevisionScheme {
  bool tags = true;            // else branches
  std::string prefix, suffix;  // around {firefox}
};

// Nothing for an empty text; an error naming what is wrong otherwise.
Result<std::optional<RevisionScheme>> ParseRevisionScheme(const std::string& text);

struct Revision {
  std::string name;              // the tag or branch ("v149.1")
  std::vector<int64_t> numbers;  // {149, 1}; numbers[0] is the Firefox release
};

// The scheme's revisions among a remote's listing (`git ls-remote` lines),
// oldest first.
std::vector<Revision> RevisionsInListing(const RevisionScheme& scheme, const std::string& listing);

struct RevisionChoice {
  std::string name;    // the revision to install; empty: the default branch
  std::string reason;  // why, for a step line and the record
};

// The revision for a profile whose Firefox release is `firefoxMajor` (0:
// unknown): the default branch when the Firefox is at least as new as the
// newest revision's release (or unknown, or there are no revisions), else
// the newest revision made for that release or an older one (the oldest
// revision when all are newer).
RevisionChoice ChooseRevision(const std::vector<Revision>& revisions, int64_t firefoxMajor);

}  // namespace velum
