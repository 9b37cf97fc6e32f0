#include "firefox/firefox_version.h"

#include <limits>
#include <vector>

#include "console/printers.h"

namespace velum {

namespace {

// Parses a base-10 signed 64-bit integer: an optional sign, then digits only.
Result<int64_t> parseInteger(const std::string& text) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  if (i == text.size()) return Errorf("parsing %q: invalid syntax", text);
  // Accumulate negatively so that the lowest value fits as well.
  int64_t value = 0;
  const int64_t lowest = std::numeric_limits<int64_t>::min();
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (c < '0' || c > '9') return Errorf("parsing %q: invalid syntax", text);
    int digit = c - '0';
    if (value < (lowest + digit) / 10) return Errorf("parsing %q: value out of range", text);
    value = value * 10 - digit;
  }
  if (!negative) {
    if (value == lowest) return Errorf("parsing %q: value out of range", text);
    value = -value;
  }
  return value;
}

}  // namespace

std::string FirefoxVersion::String() const {
  if (Minor == -1) return Sprintf("%d.x", Major);
  return Sprintf("%d.%d", Major, Minor);
}

bool FirefoxVersion::GreaterOrEqual(const FirefoxVersion& other) const {
  if (Minor == -1 || other.Minor == -1) return Major >= other.Major;
  return Major > other.Major || (Major == other.Major && Minor >= other.Minor);
}

bool FirefoxVersion::LesserOrEqual(const FirefoxVersion& other) const {
  if (Minor == -1 || other.Minor == -1) return Major <= other.Major;
  d("check that %d <= %d or %d = %d and %d <= %d", Major, other.Major, Major, other.Major, Minor,
    other.Minor);
  return Major < other.Major || (Major == other.Major && Minor <= other.Minor);
}

FmtArg ToFmtArg(const FirefoxVersion& version) {
  return FmtArg(version.String());
}

Result<FirefoxVersion> NewFirefoxVersion(const std::string& text, const std::string& assumedMinor) {
  std::vector<std::string> fragments;
  size_t dot = text.find('.');
  if (dot == std::string::npos) {
    fragments = {text, assumedMinor};
  } else {
    fragments = {text.substr(0, dot), text.substr(dot + 1)};
  }
  d("parsing version %s: fragments is %#v", text, fragments);

  Result<int64_t> major = parseInteger(fragments[0]);
  if (!major.ok()) return Errorf("while converting major segment: %w", major.error());
  if (fragments[1] == "x") return FirefoxVersion{*major, -1};

  Result<int64_t> minor = parseInteger(fragments[1]);
  if (!minor.ok()) return Errorf("while converting minor segment: %w", minor.error());
  if (*major < 0 || *minor < 0) return Error("version number cannot be negative");
  return FirefoxVersion{*major, *minor};
}

}  // namespace velum
