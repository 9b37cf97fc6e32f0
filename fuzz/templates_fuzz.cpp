// Mustache path templates and hook commands: checked, then rendered.
#include "fuzz_support.h"
#include "theme/mustache_render.h"
#include "theme/templates.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace velum;
  std::string text = fuzz::Text(data, size);
  Variant dark;
  dark.Name = "a&b<dark>";
  RenderFileTemplate(text, "linux", dark, {{"linux", "lin"}, {"windows", ""}});
  std::string error = MustacheTemplateError(text);
  std::string hook =
      RenderMustache(text, {{"profile_path", "/p/x y"}, {"firefox_version", "91.0"}});
  // A template the check passes renders; one it refuses gives the same error.
  if (!error.empty() && hook != error) __builtin_trap();
  return 0;
}
