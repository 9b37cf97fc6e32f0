// Preference-file text -> its calls, and prefs.js edits: every call found
// lies inside the text, a value set reads back, a removal only removes.
#include <cstdlib>

#include "firefox/prefs_edit.h"
#include "firefox/prefs_file.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace velum;
  const std::string text = fuzz::Text(data, size);
  auto calls = PrefCalls(text);
  for (const PrefCall& c : calls) {
    if (!(c.begin < c.valueBegin && c.valueBegin < c.valueEnd && c.valueEnd < c.end &&
          c.end <= text.size())) {
      std::abort();
    }
  }
  if (calls.empty()) return 0;
  const std::string name = calls.front().name;
  std::string set = EditPrefs(text, {{name, "42"}});
  PrefValues after = PrefValuesOf(set, {name});
  if (calls.front().function == "user_pref" && after[name] != "42") std::abort();
  // Removing only takes bytes away.
  if (EditPrefs(text, {{name, std::nullopt}}).size() > text.size()) std::abort();
  return 0;
}
