#include "fetch/copy_origin.h"

#include "base/paths.h"
#include "base/text.h"
#include "fetch/clone_record.h"
#include "fetch/git.h"
#include "fetch/origin.h"
#include "platform/fs.h"

namespace velum {

CopyOrigin OriginOfCopy(const std::string& folder, const std::string& address) {
  CopyOrigin origin{.address = OriginOf(folder)};
  if (origin.address.empty()) origin.address = address;
  // Only a clone of its own: git would otherwise answer for a repository
  // that merely holds the folder (a home kept in Git).
  auto kind = LstatPath(JoinPaths(folder, ".git"));
  if (!kind.ok() || *kind == FileKind::Missing) return origin;
  // A theme fetched as an archive: what was fetched is recorded, and its
  // ".git" is velum's record, no repository git could answer for.
  if (HoldsRecordOnly(folder)) {
    if (auto fetched = ReadFetchedCommit(folder)) {
      origin.commit = fetched->commit;
      origin.branch = fetched->branch;
    }
    return origin;
  }
  ProcessResult commit = RunGit({"log", "-1", "--format=%H %cs", "HEAD"}, folder);
  if (commit.ok()) {
    std::string line = TrimSpace(commit.output);
    size_t space = line.find(' ');
    origin.commit = line.substr(0, space);
    if (space != std::string::npos) origin.committed = line.substr(space + 1);
  }
  ProcessResult branch = RunGit({"symbolic-ref", "-q", "--short", "HEAD"}, folder);
  if (branch.ok()) origin.branch = TrimSpace(branch.output);
  return origin;
}

}  // namespace velum
