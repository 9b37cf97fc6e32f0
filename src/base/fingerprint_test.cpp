#include "base/fingerprint.h"

#include <gtest/gtest.h>

namespace velum {
namespace {

TEST(Fingerprint, KnownValuesAndDifferences) {
  // The published FNV-1a test values.
  EXPECT_EQ(Fingerprint(""), "cbf29ce484222325");
  EXPECT_EQ(Fingerprint("a"), "af63dc4c8601ec8c");
  EXPECT_EQ(Fingerprint("foobar"), "85944171f73967e8");
  EXPECT_NE(Fingerprint("/* theme */\n"), Fingerprint("/* theme */ \n"));
  EXPECT_EQ(Fingerprint(std::string("a\0b", 3)).size(), 16u);
}

}  // namespace
}  // namespace velum
