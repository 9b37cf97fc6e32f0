#include "platform/clock.h"

#include <ctime>

namespace velum {

std::string UtcTimestamp() {
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  if (gmtime_s(&utc, &now) != 0) return "";
  char text[32];
  size_t n = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return std::string(text, n);
}

std::string LocalTimeText(const std::string& utcTimestamp) {
  std::tm utc{};
  if (!ParseUtcTimestamp(utcTimestamp, utc)) return utcTimestamp;
  std::time_t when = _mkgmtime(&utc);
  std::tm local{};
  if (when == static_cast<std::time_t>(-1) || localtime_s(&local, &when) != 0) return utcTimestamp;
  char text[96];
  size_t n = std::strftime(text, sizeof text, "%a %d %b %Y, %H:%M %Z", &local);
  if (n == 0) return utcTimestamp;
  return std::string(text, n);
}

}  // namespace velum
