#include "state/natural_order.h"

#include <gtest/gtest.h>

namespace velum {
namespace {

TEST(NaturalLess, ComparesDigitRunsByValue) {
  struct Case {
    std::string a, b;
    bool less;
  } cases[] = {
      {"a2", "a10", true},   {"a10", "a2", false},   {"a", "ab", true},    {"ab", "a", false},
      {"a-", "aa", true},    {"Z", "a", true},       {"a", "a", false},    {"é", "z", false},
      {"a1b", "a01b", true}, {"x100", "x102", true}, {"a.b", "a_b", true},
  };
  for (const Case& c : cases) EXPECT_EQ(NaturalLess(c.a, c.b), c.less) << c.a << " " << c.b;
}

}  // namespace
}  // namespace velum
