#include "fetch/ref_files.h"

#include <gtest/gtest.h>

#include "base/text.h"
#include "support/testing.h"

namespace velum {
namespace {

using namespace velum::testing;

const std::vector<std::string> kPrefixes = {"refs/remotes/origin", "refs/tags"};

// What git itself lists for the prefixes.
std::map<std::string, std::string> gitsOwn(const std::string& folder) {
  RunResult r = RunShell(
      "git for-each-ref --format='%(refname) %(objectname)' refs/remotes/origin refs/tags", folder);
  EXPECT_EQ(r.status, 0) << r.err;
  std::map<std::string, std::string> refs;
  for (const std::string& line : Split(r.out, "\n")) {
    size_t space = line.find(' ');
    if (space != std::string::npos) refs[line.substr(0, space)] = line.substr(space + 1);
  }
  return refs;
}

TEST(RefsFromFiles, AgreeWithGitOrStepAside) {
  if (!CanRunPrograms())
    GTEST_SKIP() << "makes its repositories with git and sh, which can't run here";
  TempDir dir;
  const std::string source = dir / "source", clone = dir / "clone";
  RunResult made = RunShell(
      "set -e; git init -q -b main source; cd source; "
      "git -c user.name=t -c user.email=t@t commit -q --allow-empty -m one; "
      "git branch side; git tag light; "
      "git -c user.name=t -c user.email=t@t tag -a -m note annotated; "
      "git -c user.name=t -c user.email=t@t commit -q --allow-empty -m two; "
      "cd ..; git clone -q source clone",
      dir.path());
  ASSERT_EQ(made.status, 0) << made.err;
  // As the clone left them (remote branches packed, origin's HEAD loose),
  // then with loose files newer than the packed ones and in sub-folders.
  const char* steps[] = {
      "true",
      "git update-ref refs/remotes/origin/side refs/remotes/origin/main",
      "git update-ref refs/remotes/origin/deep/er refs/tags/light && git tag -f light HEAD",
      "git pack-refs --all && git update-ref refs/tags/new HEAD",
  };
  for (const char* step : steps) {
    RunResult r = RunShell(std::string("set -e; ") + step, clone);
    ASSERT_EQ(r.status, 0) << step << ": " << r.err;
    auto read = RefsFromFiles(clone, kPrefixes);
    ASSERT_TRUE(read.has_value()) << step;
    EXPECT_EQ(*read, gitsOwn(clone)) << step;
    EXPECT_TRUE(read->contains("refs/remotes/origin/HEAD")) << step;
  }
  // What the files don't say plainly is left to git.
  const char* unusual[] = {
      "git symbolic-ref refs/remotes/origin/HEAD refs/heads/main",  // outside the prefixes
      "git symbolic-ref refs/remotes/origin/HEAD refs/remotes/origin/gone",
      "echo 'not an object' > .git/refs/tags/odd",
      "cp .git/refs/remotes/origin/HEAD .git/refs/remotes/origin/HEAD.lock",
      "mkdir .git/reftable",
  };
  for (const char* step : unusual) {
    RunResult r = RunShell(std::string("set -e; rm -rf ../again; git clone -q ../source ../again; "
                                       "cd ../again; ") +
                               step,
                           clone);
    ASSERT_EQ(r.status, 0) << step << ": " << r.err;
    EXPECT_FALSE(RefsFromFiles(dir / "again", kPrefixes).has_value()) << step;
  }
}

}  // namespace
}  // namespace velum
