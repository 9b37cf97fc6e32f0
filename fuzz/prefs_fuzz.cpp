// prefs.js text -> the value of one preference.
#include "firefox/firefox_version.h"
#include "firefox/prefs.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace velum;
  auto value =
      ValueOfUserPrefCall(fuzz::Text(data, size), "browser.startup.homepage_override.mstone");
  if (value.ok()) NewFirefoxVersion(*value);
  return 0;
}
