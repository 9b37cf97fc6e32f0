#include "fetch/submodule_commits.h"

#include <gtest/gtest.h>

#include "support/testing.h"

namespace velum {
namespace {

using namespace velum::testing;

const std::string kIcons(40, '1'), kFonts(40, '2');

// The objects of a commit whose tree records two submodules, as git packs
// them.
std::map<std::string, GitObject> commitWithSubmodules(std::string& commit) {
  TempDir dir;
  RunResult r = RunShell(
      "set -e; git init -q -b main . && git config user.email t@e && git config user.name t\n"
      "echo x > userChrome.css && mkdir -p vendor && echo y > vendor/readme\n"
      "git add -A\n"
      "git update-index --add --cacheinfo 160000," + kIcons + ",vendor/icons\n"
      "git update-index --add --cacheinfo 160000," + kFonts + ",fonts\n"
      "git commit -q -m c && git rev-parse HEAD\n"
      "git rev-list --objects HEAD | cut -d' ' -f1 | git pack-objects -q --stdout > p.pack\n",
      dir.path());
  EXPECT_EQ(r.status, 0) << r.err;
  commit = r.out.substr(0, 40);
  auto objects = ReadPack(ReadTextFile(dir.path() + "/p.pack"));
  EXPECT_TRUE(objects.ok()) << objects.error().text();
  return objects.ok() ? *objects : std::map<std::string, GitObject>{};
}

TEST(SubmoduleCommits, FromTheTree) {
  if (!CanRunPrograms()) {
    GTEST_SKIP() << "makes its repository with git and bash, which the unit tests run on POSIX "
                    "systems only";
  }
  std::string commit;
  auto objects = commitWithSubmodules(commit);
  // Paths that hold no submodule give nothing.
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"vendor/icons", kIcons},      {"vendor/icons/", kIcons},
      {"fonts", kFonts},             {"vendor/readme", std::nullopt},
      {"vendor", std::nullopt},      {"userChrome.css/icons", std::nullopt},
      {"vendor/nothing", std::nullopt},
  };
  for (const auto& [path, expected] : cases) {
    auto found = SubmoduleCommit(objects, commit, path);
    ASSERT_TRUE(found.ok()) << path << ": " << found.error().text();
    EXPECT_EQ(*found, expected) << path;
  }
  auto missing = SubmoduleCommit(objects, std::string(40, 'f'), "fonts");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().text(), "the server sent no commit " + std::string(40, 'f'));
  // Without its trees (a server that sent the commit alone).
  std::map<std::string, GitObject> commitOnly{{commit, objects.at(commit)}};
  auto noTree = SubmoduleCommit(commitOnly, commit, "fonts");
  ASSERT_FALSE(noTree.ok());
  EXPECT_EQ(noTree.error().text().substr(0, 24), "the server sent no tree ");
}

TEST(SubmoduleCommits, DamagedTrees) {
  std::string id(20, '\x01');
  EXPECT_TRUE(ParseTree("").ok());
  auto one = ParseTree("160000 icons" + std::string(1, '\0') + id);
  ASSERT_TRUE(one.ok());
  ASSERT_EQ(one->size(), 1u);
  EXPECT_EQ((*one)[0].mode, "160000");
  EXPECT_EQ((*one)[0].name, "icons");
  EXPECT_EQ((*one)[0].id, "0101010101010101010101010101010101010101");
  for (const std::string& bad :
       {std::string("100644 a"), "100644 a" + std::string(1, '\0') + id.substr(0, 19),
        "10x644 a" + std::string(1, '\0') + id, " a" + std::string(1, '\0') + id,
        "100644 " + std::string(1, '\0') + id}) {
    EXPECT_FALSE(ParseTree(bad).ok()) << bad;
  }
}

}  // namespace
}  // namespace velum
