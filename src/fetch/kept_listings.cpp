#include "fetch/kept_listings.h"

#include <map>

namespace velum {

namespace {

std::map<std::string, std::string>& kept() {
  static std::map<std::string, std::string> listings;
  return listings;
}

}  // namespace

std::optional<std::string> KeptListing(const std::string& address) {
  auto& listings = kept();
  if (auto it = listings.find(address); it != listings.end()) return it->second;
  return std::nullopt;
}

void KeepListing(const std::string& address, const std::string& listing) {
  kept()[address] = listing;
}

void ForgetKeptListings() {
  kept().clear();
}

}  // namespace velum
