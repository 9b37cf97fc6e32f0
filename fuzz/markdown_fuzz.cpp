// Markdown rendered for the terminal, both styles: never a crash, and no
// control character of the text reaches the output (only the renderer's own
// colour sequences).
#include "console/markdown.h"
#include "fuzz_support.h"

namespace {

// Whether the output holds nothing but printable text, line feeds and
// ESC [ ... m colour sequences.
bool onlyOwnSequences(const std::string& s) {
  for (size_t i = 0; i < s.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c == 0x1b) {
      if (i + 1 >= s.size() || s[i + 1] != '[') return false;
      size_t j = i + 2;
      while (j < s.size() && ((s[j] >= '0' && s[j] <= '9') || s[j] == ';')) ++j;
      if (j >= s.size() || s[j] != 'm') return false;
      i = j;
      continue;
    }
    if ((c < 0x20 && c != '\n') || c == 0x7f) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text = velum::fuzz::Text(data, size);
  for (const char* style : {"dark", "light"}) {
    auto out = velum::RenderMarkdown(text, style);
    if (out.ok() && !onlyOwnSequences(*out)) __builtin_trap();
  }
  return 0;
}
