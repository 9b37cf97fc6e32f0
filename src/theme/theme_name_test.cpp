#include "theme/theme_name.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace velum {
namespace {

TEST(IsSafeNamePath, RelativePathsOfSafeNames) {
  const std::pair<std::string, bool> cases[] = {
      {"dark", true},    {"themes/dark", true}, {"a b/c [x]", true},  {"", false},
      {"/dark", false},  {"dark/", false},      {"a//b", false},      {"../dark", false},
      {"a/../b", false}, {"a/./b", false},      {"a/.hidden", false}, {"a/-rf", false},
      {"a\\b", false},   {"a/b\x1b[2J", false}, {"a/\u202eb", false},
  };
  for (const auto& [name, want] : cases) EXPECT_EQ(IsSafeNamePath(name), want) << name;
}

}  // namespace
}  // namespace velum
