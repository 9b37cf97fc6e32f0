// Markdown rendered for the terminal, both styles.
#include "console/markdown.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text = velum::fuzz::Text(data, size);
  (void)velum::RenderMarkdown(text, "dark");
  (void)velum::RenderMarkdown(text, "light");
  return 0;
}
