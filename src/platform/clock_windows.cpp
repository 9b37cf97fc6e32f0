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

}  // namespace velum
