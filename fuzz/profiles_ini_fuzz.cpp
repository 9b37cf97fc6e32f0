// profiles.ini and installs.ini text -> the profile list: no profile twice,
// at most one default, and it comes first.
#include <cstdlib>
#include <set>

#include "base/paths.h"
#include "firefox/profiles_ini.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace velum;
  const std::string text = fuzz::Text(data, size);
  size_t split = text.find('\x01');
  std::string profiles = text.substr(0, split);
  std::string installs = split == std::string::npos ? "" : text.substr(split + 1);
  auto listed = ParseProfilesIni(profiles, installs, "/ff");
  if (!listed.ok()) return 0;
  std::set<std::string> seen;
  for (size_t i = 0; i < listed->size(); ++i) {
    const FirefoxProfile& p = (*listed)[i];
    if (!seen.insert(CleanPath(p.Path)).second) std::abort();
    if (p.IsDefault && i != 0) std::abort();
    (void)p.String();
  }
  return 0;
}
