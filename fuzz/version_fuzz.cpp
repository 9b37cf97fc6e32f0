// Firefox version texts and version constraints.
#include "firefox/constraint.h"
#include "firefox/firefox_version.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace velum;
  std::string text = fuzz::Text(data, size);
  auto version = NewFirefoxVersion(text);
  auto constraint = NewFirefoxVersionConstraint(text);
  if (version.ok() && constraint.ok()) constraint->FulfilledBy(*version);
  return 0;
}
