// What a server sends when velum reads, without git, at which commits a
// theme's submodules are: the answer to git-upload-pack, the pack in it (the
// input with its checksum added, so that changes reach past the checksum),
// its trees and commits, and the .gitmodules text that names the submodules.
#include "base/sha1.h"
#include "fetch/git_pack.h"
#include "fetch/gitmodules.h"
#include "fetch/submodule_commits.h"
#include "fetch/upload_pack.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace velum;
  std::string text = fuzz::Text(data, size);
  auto answer = PackFromUploadPackResponse(text, 1 << 20);
  if (answer.ok() && (answer->empty() || answer->size() > (1 << 20))) __builtin_trap();

  std::string pack = text;
  Sha1Digest sum = Sha1(pack);
  pack.append(reinterpret_cast<const char*>(sum.data()), sum.size());
  // Small bounds keep each run quick; packs reaching them are refused.
  auto objects = ReadPack(pack, {.maxObjects = 1000,
                                 .maxObjectBytes = 1 << 20,
                                 .maxTotalBytes = 4 << 20,
                                 .maxDeltaChain = 50});
  if (objects.ok()) {
    for (const auto& [id, object] : *objects) {
      if (GitObjectId(object) != id) __builtin_trap();
      if (object.type == GitObjectType::Tree) (void)ParseTree(object.data);
      if (object.type == GitObjectType::Commit) {
        auto found = SubmoduleCommit(*objects, id, "a/b");
        if (found.ok() && *found && found->value().size() != 40) __builtin_trap();
      }
    }
  }

  for (const SubmoduleEntry& sub : ParseGitmodules(text)) {
    if (sub.path.empty() || sub.url.empty()) __builtin_trap();
    (void)IsSafeSubmodulePath(sub.path);
    auto address = SubmoduleAddress("https://github.com/o/r", sub.url);
    if (address.ok() && !sub.url.starts_with(".") && *address != sub.url) __builtin_trap();
  }
  return 0;
}
