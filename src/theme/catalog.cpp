#include "theme/catalog.h"

#include <re2/re2.h>

#include <cctype>

#include "base/paths.h"
#include "base/text.h"
#include "platform/fs.h"
#include "theme/manifest_load.h"

namespace velum {

namespace {

// File names are matched byte by byte, whatever their encoding.
const RE2& entryPattern() {
  static const RE2 pattern = [] {
    RE2::Options options;
    options.set_encoding(RE2::Options::EncodingLatin1);
    return RE2("^(.+)\\.ya?ml$", options);
  }();
  return pattern;
}

// (L - d) / L, L being the longer text's length in bytes and d the edit
// distance over code points; undefined (no match) when both are empty.
bool similarity(const std::u32string& query, size_t queryBytes, const std::string& candidate,
                float& out) {
  size_t longest = std::max(queryBytes, candidate.size());
  if (longest == 0) return false;
  size_t distance = Levenshtein(query, ToCodePoints(candidate));
  out = static_cast<float>(longest - distance) / static_cast<float>(longest);
  return true;
}

constexpr float kSuggestionThreshold = 0.75f;

// The candidate most similar to the query, at least as similar as the
// threshold; the first of equals wins. Empty when none qualifies.
std::string suggestion(const std::string& query, const std::vector<std::string>& candidates) {
  const std::u32string queryRunes = ToCodePoints(query);
  const std::string* best = nullptr;
  float bestScore = 0;
  for (const std::string& candidate : candidates) {
    float score = 0;
    if (!similarity(queryRunes, query.size(), candidate, score)) continue;
    if (score >= kSuggestionThreshold && (best == nullptr || score > bestScore)) {
      best = &candidate;
      bestScore = score;
    }
  }
  return best ? *best : std::string();
}

}  // namespace

std::string lookupPreprocess(const std::string& text) {
  return ToLowerSimple(ToNFC(TrimChars(text, "-_ .")));
}

Result<ThemeStore> LoadThemeCatalog(const std::string& folder, const std::set<std::string>* only) {
  Result<std::vector<std::string>> names = ListDir(folder);
  if (!names.ok()) return names.error();
  ThemeStore store;
  std::string key;
  for (const std::string& name : *names) {
    if (!RE2::FullMatch(name, entryPattern(), &key)) continue;
    if (only && !only->contains(lookupPreprocess(key))) continue;
    ManifestLoad loaded = LoadManifest(JoinPaths(folder, name));
    if (loaded.error) return *loaded.error;
    store.entries[key] = std::move(loaded.manifest);
  }
  return store;
}

Result<Manifest> ThemeStore::Lookup(const std::string& name) const {
  const std::string query = lookupPreprocess(name);
  std::vector<std::string> candidates;
  candidates.reserve(entries.size());
  // Ascending key order, so that the answer is the same on every run.
  for (const auto& [key, manifest] : entries) {
    std::string normalised = lookupPreprocess(key);
    if (normalised == query) return manifest;
    candidates.push_back(std::move(normalised));
  }
  std::string suggested = suggestion(query, candidates);
  if (!suggested.empty()) {
    return Errorf("theme %q not found. did you mean %s?", name, suggested);
  }
  return Errorf("theme %q not found", name);
}

std::string ComparableThemeAddress(std::string address) {
  for (char& c : address) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  while (address.ends_with("/")) address.pop_back();
  if (address.ends_with(".git")) address.resize(address.size() - 4);
  return address;
}

bool SameThemeAddress(const std::string& a, const std::string& b) {
  return !a.empty() && ComparableThemeAddress(a) == ComparableThemeAddress(b);
}

std::optional<std::pair<std::string, Manifest>> ThemeStore::AtAddress(
    const std::string& address, const std::string& branch) const {
  for (const auto& [key, manifest] : entries) {
    if (manifest.Branch == branch && SameThemeAddress(manifest.DownloadAt, address)) {
      return std::make_pair(key, manifest);
    }
  }
  return std::nullopt;
}

}  // namespace velum
