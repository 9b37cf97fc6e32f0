// The time of day, for records of when something happened.
#pragma once

#include <ctime>
#include <string>

namespace velum {

// The current time in UTC as "YYYY-MM-DDTHH:MM:SSZ".
std::string UtcTimestamp();

// A timestamp of that form shown in the user's local time zone, as people
// read it: "Thu 17 Dec 2026, 14:28 CET". A text that is no such timestamp
// comes back unchanged.
std::string LocalTimeText(const std::string& utcTimestamp);

// The parts of such a timestamp; false when it is not one.
bool ParseUtcTimestamp(const std::string& text, std::tm& utc);

}  // namespace velum
