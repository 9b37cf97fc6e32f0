// A server's reference advertisement, and git configuration text, as velum
// reads them when it works without git.
#include "fetch/ref_listing.h"
#include "fetch/url_rewrite.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace velum;
  std::string text = fuzz::Text(data, size);
  auto listing = ListingFromAdvertisement(text);
  if (listing.ok()) {
    // Every line is an object id, a tab and a name without line ends or NULs.
    size_t at = 0;
    while (at < listing->size()) {
      size_t end = listing->find('\n', at);
      if (end == std::string::npos) __builtin_trap();
      std::string line = listing->substr(at, end - at);
      size_t tab = line.find('\t');
      if (tab == std::string::npos || !IsObjectId(line.substr(0, tab))) __builtin_trap();
      if (line.find('\0') != std::string::npos) __builtin_trap();
      at = end + 1;
    }
    (void)CommitInListing(*listing, "HEAD");
    (void)CommitInListing(*listing, "main");
  }
  for (const UrlRewrite& rule : RewritesInConfigText(text)) {
    if (rule.base.empty() || rule.prefix.empty()) __builtin_trap();
    std::string address = rule.prefix + "x";
    if (RewriteAddress(address, {rule}) != rule.base + "x") __builtin_trap();
  }
  return 0;
}
