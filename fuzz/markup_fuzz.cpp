// Colour markup expansion.
#include "console/markup.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  velum::expandMarkup(velum::fuzz::Text(data, size));
  return 0;
}
