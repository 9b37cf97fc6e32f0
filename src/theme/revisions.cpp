#include "theme/revisions.h"

#include <algorithm>

#include "base/text.h"

namespace velum {

namespace {

constexpr std::string_view kPlaceholder = "{firefox}";

// "149.1" -> {149, 1}; nothing unless digits separated by single dots.
std::optional<std::vector<int64_t>> releaseNumbers(std::string_view text) {
  std::vector<int64_t> numbers;
  if (text.empty()) return std::nullopt;
  for (const std::string& part : Split(std::string(text), ".")) {
    if (part.empty() || part.size() > 9) return std::nullopt;
    int64_t n = 0;
    for (char c : part) {
      if (c < '0' || c > '9') return std::nullopt;
      n = n * 10 + (c - '0');
    }
    numbers.push_back(n);
  }
  return numbers;
}

std::string joined(const std::vector<int64_t>& numbers) {
  std::string text;
  for (size_t i = 0; i < numbers.size(); ++i) {
    if (i > 0) text += ".";
    text += std::to_string(numbers[i]);
  }
  return text;
}

}  // namespace

Result<std::optional<RevisionScheme>> ParseRevisionScheme(const std::string& text) {
  std::string trimmed = TrimSpace(text);
  if (trimmed.empty()) return std::optional<RevisionScheme>();
  size_t space = trimmed.find(' ');
  std::string kind = trimmed.substr(0, space);
  std::string pattern = space == std::string::npos ? "" : TrimSpace(trimmed.substr(space + 1));
  if (kind != "tags" && kind != "branches") {
    return Errorf("revisions %q: it begins with tags or branches, not %q", text, kind);
  }
  size_t at = pattern.find(kPlaceholder);
  if (at == std::string::npos || pattern.find(kPlaceholder, at + 1) != std::string::npos ||
      pattern.find(' ') != std::string::npos) {
    return Errorf("revisions %q: the name of a revision holds {firefox} once and no space", text);
  }
  return std::optional<RevisionScheme>(
      RevisionScheme{.tags = kind == "tags",
                     .prefix = pattern.substr(0, at),
                     .suffix = pattern.substr(at + kPlaceholder.size())});
}

std::vector<Revision> RevisionsInListing(const RevisionScheme& scheme, const std::string& listing) {
  const std::string refs = scheme.tags ? "refs/tags/" : "refs/heads/";
  std::vector<Revision> found;
  for (const std::string& line : Split(listing, "\n")) {
    size_t tab = line.find('\t');
    if (tab == std::string::npos) continue;
    std::string ref = TrimSpace(line.substr(tab + 1));
    if (!ref.starts_with(refs) || ref.ends_with("^{}")) continue;
    std::string name = ref.substr(refs.size());
    if (name.size() < scheme.prefix.size() + scheme.suffix.size() ||
        !name.starts_with(scheme.prefix) || !name.ends_with(scheme.suffix)) {
      continue;
    }
    auto numbers = releaseNumbers(std::string_view(name).substr(
        scheme.prefix.size(), name.size() - scheme.prefix.size() - scheme.suffix.size()));
    if (numbers) found.push_back({name, *numbers});
  }
  std::sort(found.begin(), found.end(),
            [](const Revision& a, const Revision& b) { return a.numbers < b.numbers; });
  return found;
}

RevisionChoice ChooseRevision(const std::vector<Revision>& revisions, int64_t firefoxMajor) {
  if (revisions.empty()) return {};
  const Revision& newest = revisions.back();
  if (firefoxMajor <= 0) {
    return {.reason = "the profile's Firefox version is unknown: the newest revision"};
  }
  if (firefoxMajor >= newest.numbers[0]) {
    return {.reason = Sprintf("Firefox %d is served by the theme's newest revision", firefoxMajor)};
  }
  const Revision* fits = nullptr;
  for (const Revision& r : revisions) {
    if (r.numbers[0] <= firefoxMajor) fits = &r;
  }
  if (fits == nullptr) {
    return {.name = revisions.front().name,
            .reason = Sprintf("the theme's oldest revision, for Firefox %s: none is made for "
                              "Firefox %d or older",
                              joined(revisions.front().numbers), firefoxMajor)};
  }
  return {.name = fits->name,
          .reason = Sprintf("made for Firefox %s; the newest revision is for Firefox %s, newer "
                            "than this profile's %d",
                            joined(fits->numbers), joined(newest.numbers), firefoxMajor)};
}

}  // namespace velum
