#include "platform/clock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace velum {
namespace {

// Sets TZ for the test's lifetime.
struct TimeZone {
  std::optional<std::string> saved;
  explicit TimeZone(const char* zone) {
    if (const char* old = std::getenv("TZ")) saved = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~TimeZone() {
    if (saved) {
      setenv("TZ", saved->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
};

TEST(LocalTimeText, ShownInTheUsersTimeZone) {
  struct Case {
    const char* zone;
    const char* utc;
    const char* shown;
  } cases[] = {
      {"UTC0", "2026-12-17T13:28:10Z", "Thu 17 Dec 2026, 13:28 UTC"},
      {"CET-1CEST,M3.5.0,M10.5.0/3", "2026-12-17T13:28:10Z", "Thu 17 Dec 2026, 14:28 CET"},
      {"CET-1CEST,M3.5.0,M10.5.0/3", "2026-07-01T23:30:00Z", "Thu 02 Jul 2026, 01:30 CEST"},
      {"EST5EDT,M3.2.0,M11.1.0", "2027-01-01T02:00:00Z", "Thu 31 Dec 2026, 21:00 EST"},
  };
  for (const auto& c : cases) {
    TimeZone zone(c.zone);
    EXPECT_EQ(LocalTimeText(c.utc), c.shown) << c.zone << " " << c.utc;
  }
}

TEST(LocalTimeText, WhatIsNoTimestampComesBackUnchanged) {
  for (const char* text : {"", "yesterday", "2026-12-17 13:28:10", "2026-13-17T13:28:10Z",
                           "2026-12-17T13:28:10Z trailing"}) {
    EXPECT_EQ(LocalTimeText(text), text);
  }
}

}  // namespace
}  // namespace velum
