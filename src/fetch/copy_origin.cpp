#include "fetch/copy_origin.h"

#include "base/paths.h"
#include "base/text.h"
#include "fetch/clone_record.h"
#include "fetch/git.h"
#include "fetch/origin.h"
#include "platform/fs.h"

namespace velum {

namespace {

constexpr size_t kMaxRefFile = 4096;
constexpr size_t kMaxPackedRefs = 16 << 20;

bool isCommitId(std::string_view text) {
  return (text.size() == 40 || text.size() == 64) &&
         text.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

// The commit a reference of the clone's repository names: its own file, or
// its line in packed-refs; empty when neither says.
std::string commitOfRef(const std::string& git, const std::string& ref) {
  if (auto loose = ReadRegularFile(JoinPaths(git, ref), kMaxRefFile); loose.ok()) {
    std::string commit = TrimSpace(*loose);
    return isCommitId(commit) ? commit : "";
  }
  auto packed = ReadRegularFile(JoinPaths(git, "packed-refs"), kMaxPackedRefs);
  if (!packed.ok()) return "";
  for (const std::string& line : Split(*packed, "\n")) {
    size_t space = line.find(' ');
    if (space != std::string::npos && TrimSpace(line.substr(space + 1)) == ref &&
        isCommitId(line.substr(0, space))) {
      return line.substr(0, space);
    }
  }
  return "";
}

// The branch and commit the clone's HEAD is at, read from its files as git
// keeps them; false when they say something else (git then answers).
bool readHead(const std::string& folder, CopyOrigin& origin) {
  const std::string git = JoinPaths(folder, ".git");
  auto head = ReadRegularFile(JoinPaths(git, "HEAD"), kMaxRefFile);
  if (!head.ok()) return false;
  std::string text = TrimSpace(*head);
  if (isCommitId(text)) {
    origin.commit = text;
    return true;
  }
  constexpr std::string_view kBranch = "ref: refs/heads/";
  if (!text.starts_with(kBranch)) return false;
  std::string branch = text.substr(kBranch.size());
  std::string commit = commitOfRef(git, "refs/heads/" + branch);
  if (commit.empty()) return false;
  origin.branch = branch;
  origin.commit = commit;
  return true;
}

// The commit's date, noted in the clone once git has told it.
constexpr const char* kDateNote = "velum-committed";

std::string notedDate(const std::string& folder, const std::string& commit) {
  auto note = ReadRegularFile(JoinPaths(folder, ".git", kDateNote), kMaxRefFile);
  if (!note.ok()) return "";
  std::string line = TrimSpace(*note);
  size_t space = line.find(' ');
  if (space == std::string::npos || line.substr(0, space) != commit) return "";
  return line.substr(space + 1);
}

}  // namespace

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
  // A clone as velum makes it answers from its files; git, started twice,
  // costs more than the rest of a reapply of an unchanged theme.
  if (CopyOrigin read = origin; readHead(folder, read)) {
    read.committed = notedDate(folder, read.commit);
    if (!read.committed.empty()) return read;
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
  if (isCommitId(origin.commit) && !origin.committed.empty()) {
    (void)AtomicWriteFile(JoinPaths(folder, ".git", kDateNote),
                          origin.commit + " " + origin.committed + "\n", 0600);
  }
  return origin;
}

}  // namespace velum
