// The time of day, for records of when something happened.
#pragma once

#include <string>

namespace velum {

// The current time in UTC as "YYYY-MM-DDTHH:MM:SSZ".
std::string UtcTimestamp();

}  // namespace velum
