#include "console/markup.h"

#include <gtest/gtest.h>

namespace velum {
namespace {

const std::string R = "\x1b[0m";

TEST(Markup, Expansion) {
  struct {
    std::string in, want;
  } cases[] = {
      {"plain [WARNING] [Bold] [x]", "plain [WARNING] [Bold] [x]"},
      {"[yellow][bold]x", "\x1b[33m\x1b[1mx" + R},
      {"[dim][ DEBUG ] x", "\x1b[2m[ DEBUG ] x" + R},
      {"a[reset]b", "a" + R + "b" + R},
      {"[orange]o", "\x1b[38;2;241;109;12mo" + R},
      {"[white][light_gray]", "\x1b[97m\x1b[37m" + R},
      {"[_red_]bg\n", "\x1b[41mbg\n" + R},
      {"[[bold]]", "[\x1b[1m]" + R},
      {"[  LOG  ] [bold-x]", "[  LOG  ] [bold-x]"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(expandMarkup(c.in), c.want) << c.in;
}

}  // namespace
}  // namespace velum
