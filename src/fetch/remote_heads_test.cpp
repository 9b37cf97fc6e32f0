#include "fetch/remote_heads.h"

#include <gtest/gtest.h>

namespace velum {
namespace {

TEST(CommitInListing, FindsTheBranchOrHead) {
  const std::string listing =
      "1111111111111111111111111111111111111111\tHEAD\n"
      "1111111111111111111111111111111111111111\trefs/heads/main\n"
      "2222222222222222222222222222222222222222\trefs/heads/nightly\n"
      "3333333333333333333333333333333333333333\trefs/tags/v1.0\n";
  EXPECT_EQ(CommitInListing(listing, ""), "1111111111111111111111111111111111111111");
  EXPECT_EQ(CommitInListing(listing, "nightly"), "2222222222222222222222222222222222222222");
  EXPECT_EQ(CommitInListing(listing, "night"), "");
  EXPECT_EQ(CommitInListing(listing, "v1.0"), "");
  EXPECT_EQ(CommitInListing("", "main"), "");
}

}  // namespace
}  // namespace velum
