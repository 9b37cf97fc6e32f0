// Archive bytes unpacked into a folder: nothing may land outside it.
#include "base/paths.h"
#include "fetch/unzip.h"
#include "fuzz_support.h"
#include "platform/fs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace velum;
  const std::string root = fuzz::ScratchDir() + "/unzip";
  const std::string archive = fuzz::ScratchDir() + "/theme.zip";
  const std::string dest = root + "/dest";
  (void)RemoveAll(root);
  (void)MakeDirs(dest, 0700);
  if (!WriteFile(archive, fuzz::Text(data, size), 0600).ok()) return 0;
  // Small bounds keep each run quick; archives reaching them are refused.
  auto paths =
      Unzip(archive, dest, {.entries = 1000, .entryBytes = 1 << 20, .totalBytes = 4 << 20});
  if (paths.ok()) {
    for (const auto& p : *paths) {
      if (!IsInsidePath(p, dest)) __builtin_trap();
    }
  }
  // Nothing beside the destination.
  auto entries = ListDir(root);
  if (entries.ok() && entries->size() != 1) __builtin_trap();
  return 0;
}
