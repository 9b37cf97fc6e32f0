// Mustache path templates.
#include "fuzz_support.h"
#include "theme/mustache_render.h"
#include "theme/templates.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace velum;
  std::string text = fuzz::Text(data, size);
  Variant dark;
  dark.Name = "a&b<dark>";
  RenderFileTemplate(text, "linux", dark, {{"linux", "lin"}, {"windows", ""}});
  RenderMustache(text, {{"profile_path", "/p/x y"}, {"firefox_version", "91.0"}});
  return 0;
}
