#include "commands/theme_remote.h"

#include <set>

#include "base/visible.h"
#include "fetch/ref_listing.h"
#include "fetch/remote_heads.h"
#include "firefox/profile_version.h"
#include "firefox/profiles.h"

namespace velum {

bool FollowsRemote(const InstallRecord& installed) {
  return !installed.commit.empty() && installed.pinned.empty();
}

std::vector<std::string> RemotesToAsk(const std::vector<InstallRecord>& installed) {
  std::vector<std::string> addresses;
  std::set<std::string> asked;
  for (const InstallRecord& one : installed) {
    if (!FollowsRemote(one)) continue;
    if (asked.insert(one.address).second) addresses.push_back(one.address);
  }
  return addresses;
}

RemoteVerdict CompareWithRemote(const InstallRecord& installed,
                                const std::map<std::string, Result<std::string>>& listings,
                                int64_t firefoxMajor) {
  using Kind = RemoteVerdict::Kind;
  if (installed.commit.empty()) return {.kind = Kind::Untracked};
  if (!installed.pinned.empty()) return {.kind = Kind::Pinned};
  auto listing = listings.find(installed.address);
  if (listing == listings.end()) {
    return {.kind = Kind::Unreachable, .reason = "the remote was not asked"};
  }
  if (!listing->second.ok()) {
    return {.kind = Kind::Unreachable, .reason = listing->second.error().text()};
  }
  if (!installed.revisions.empty()) {
    if (auto scheme = ParseRevisionScheme(installed.revisions);
        scheme.ok() && scheme->has_value()) {
      RevisionChoice wanted =
          ChooseRevision(RevisionsInListing(**scheme, *listing->second), firefoxMajor);
      // The revision's commit (a tag's peeled one), or the default branch's.
      std::string now =
          wanted.name.empty()
              ? CommitInListing(*listing->second, std::string())
              : CommitInListing(std::string_view(*listing->second), wanted.name).value_or("");
      if (now.empty()) return {.kind = Kind::Gone};
      Kind kind = now == installed.commit && wanted.name == installed.revision ? Kind::Current
                                                                               : Kind::Behind;
      return {.kind = kind, .now = now, .revision = wanted};
    }
  }
  std::string now = CommitInListing(*listing->second, installed.branch);
  if (now.empty()) return {.kind = Kind::Gone};
  if (now == installed.commit) return {.kind = Kind::Current, .now = now};
  return {.kind = Kind::Behind, .now = now};
}

int64_t FirefoxMajorOf(const std::string& profilePath) {
  ProfileVersion version = FirefoxVersionOf(FirefoxProfileFromPath(profilePath));
  return version.error ? 0 : version.version.Major;
}

std::string BranchWords(const InstallRecord& installed) {
  return installed.branch.empty() ? "its default branch"
                                  : "branch " + VisibleText(installed.branch);
}

std::string ShortCommit(const std::string& commit, size_t digits) {
  return VisibleText(commit.substr(0, digits));
}

}  // namespace velum
