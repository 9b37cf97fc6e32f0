// velum.yaml text -> Manifest (and its variants applied).
#include "fuzz_support.h"
#include "platform/fs.h"
#include "theme/manifest.h"
#include "theme/manifest_load.h"
#include "theme/variant.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace velum;
  static const std::string path = fuzz::ScratchDir() + "/velum.yaml";
  if (!WriteFile(path, fuzz::Text(data, size), 0600).ok()) return 0;
  ManifestLoad loaded = LoadManifest(path);
  if (!loaded.error) {
    for (const auto& [name, variant] : loaded.manifest.Variants)
      WithVariant(loaded.manifest, variant);
  }
  return 0;
}
