#include "firefox/constraint.h"

#include <algorithm>

#include "console/printers.h"

namespace velum {

namespace {

constexpr int64_t kUnbounded = 2147483647;

bool endsWith(const std::string& text, std::string_view suffix) {
  return text.size() >= suffix.size() &&
         text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

Result<FirefoxVersionConstraint> NewFirefoxVersionConstraint(const std::string& text) {
  if (endsWith(text, "+")) {
    d("constraint type is minimum");
    Result<FirefoxVersion> min = NewFirefoxVersion(text.substr(0, text.size() - 1));
    if (!min.ok()) return Errorf("while parsing minimum constraint %q: %w", text, min.error());
    return FirefoxVersionConstraint{
        *min, {kUnbounded, kUnbounded}, Sprintf("version %s or higher", *min)};
  }
  if (std::count(text.begin(), text.end(), '-') == 1) {
    d("constraint type is range");
    size_t dash = text.find('-');
    Result<FirefoxVersion> lower = NewFirefoxVersion(text.substr(0, dash));
    if (!lower.ok()) {
      return Errorf("while parsing lower bound of range constraint %q: %w", text, lower.error());
    }
    Result<FirefoxVersion> upper = NewFirefoxVersion(text.substr(dash + 1));
    if (!upper.ok()) {
      return Errorf("while parsing upper bound of range constraint %q: %w", text, upper.error());
    }
    return FirefoxVersionConstraint{*lower, *upper, lower->String() + "\u2013" + upper->String()};
  }
  if (text.starts_with("up to ")) {
    d("constraint type is upto");
    Result<FirefoxVersion> max = NewFirefoxVersion(text.substr(6));
    if (!max.ok()) return Errorf("while parsing maximum constraint %q: %w", text, max.error());
    return FirefoxVersionConstraint{{0, 0}, *max, Sprintf("version %s or lower", *max)};
  }
  d("constraint type is exact match");
  Result<FirefoxVersion> exact = NewFirefoxVersion(text);
  if (!exact.ok())
    return Errorf("while parsing exact match constraint %q: %w", text, exact.error());
  return FirefoxVersionConstraint{*exact, *exact, Sprintf("%s only", *exact)};
}

bool FirefoxVersionConstraint::FulfilledBy(const FirefoxVersion& version) const {
  d("checking if %s ∈ [%s, %s]", version, min, max);
  return version.GreaterOrEqual(min) && version.LesserOrEqual(max);
}

}  // namespace velum
