// Glob patterns matched against a fixed small tree.
#include "base/paths.h"
#include "fuzz_support.h"
#include "install/glob.h"
#include "platform/fs.h"

namespace {

const std::string& tree() {
  static const std::string root = [] {
    using namespace velum;
    std::string r = fuzz::ScratchDir() + "/tree";
    for (const char* f :
         {"a.css", ".hidden/x.png", "icons/a.svg", "icons/b.svg", "icons/sub/c[1].svg",
          "chrome/userChrome.css", "chrome/{x}/y.css", "deep/1/2/3/4/z.txt"}) {
      std::string path = JoinPaths(r, f);
      (void)MakeDirs(DirName(path), 0700);
      (void)WriteFile(path, "x", 0600);
    }
    return r;
  }();
  return root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace velum;
  std::string pattern = fuzz::Text(data, size);
  if (pattern.find('\0') != std::string::npos) return 0;
  std::string glob = JoinPaths(tree(), pattern);
  // A pattern that climbs out of the tree would walk the whole machine.
  if (!IsInsidePath(glob, tree())) return 0;
  auto matches = Glob(glob);
  if (matches.ok()) {
    for (const auto& m : *matches) {
      if (!IsInsidePath(m, tree())) __builtin_trap();  // a match outside the searched tree
    }
  }
  return 0;
}
