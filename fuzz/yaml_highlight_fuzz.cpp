// YAML highlighting: whatever the input, the visible text is the input with its controls made
// visible.
#include "base/visible.h"
#include "console/yaml_highlight.h"
#include "fuzz_support.h"

namespace {

std::string visible(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\x1b' && i + 1 < s.size() && s[i + 1] == '[') {
      size_t j = i + 2;
      while (j < s.size() && s[j] != 'm') ++j;
      i = j;
      continue;
    }
    out += s[i];
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text = velum::fuzz::Text(data, size);
  if (visible(velum::HighlightYAML(text)) != velum::VisibleText(text)) __builtin_trap();
  return 0;
}
