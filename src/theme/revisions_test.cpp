#include "theme/revisions.h"

#include <gtest/gtest.h>

namespace velum {
namespace {

constexpr const char* kListing =
    "1111111111111111111111111111111111111111\tHEAD\n"
    "1111111111111111111111111111111111111111\trefs/heads/master\n"
    "2222222222222222222222222222222222222222\trefs/heads/beta\n"
    "3333333333333333333333333333333333333333\trefs/tags/v115\n"
    "4444444444444444444444444444444444444444\trefs/tags/v149.1\n"
    "4444444444444444444444444444444444444444\trefs/tags/v149.1^{}\n"
    "5555555555555555555555555555555555555555\trefs/tags/v128\n"
    "6666666666666666666666666666666666666666\trefs/tags/v140\n"
    "7777777777777777777777777777777777777777\trefs/tags/v143\n"
    "8888888888888888888888888888888888888888\trefs/tags/vnext\n"
    "9999999999999999999999999999999999999999\trefs/tags/v149\n";

std::vector<std::string> names(const std::vector<Revision>& revisions) {
  std::vector<std::string> out;
  for (const auto& r : revisions) out.push_back(r.name);
  return out;
}

TEST(Revisions, TagsInReleaseOrder) {
  auto scheme = ParseRevisionScheme("tags v{firefox}");
  ASSERT_TRUE(scheme.ok() && scheme->has_value());
  EXPECT_EQ(names(RevisionsInListing(**scheme, kListing)),
            (std::vector<std::string>{"v115", "v128", "v140", "v143", "v149", "v149.1"}));
}

TEST(Revisions, TheRevisionForEachRelease) {
  auto scheme = ParseRevisionScheme("tags v{firefox}");
  auto revisions = RevisionsInListing(**scheme, kListing);
  struct Case {
    int64_t firefox;
    std::string revision;
  } cases[] = {{153, ""},     {149, ""},     {148, "v143"}, {140, "v140"},
               {141, "v140"}, {115, "v115"}, {102, "v115"}, {0, ""}};
  for (const auto& c : cases) {
    RevisionChoice choice = ChooseRevision(revisions, c.firefox);
    EXPECT_EQ(choice.name, c.revision) << c.firefox;
    EXPECT_FALSE(choice.reason.empty());
  }
  EXPECT_EQ(ChooseRevision(revisions, 140).reason,
            "made for Firefox 140; the newest revision is for Firefox 149.1, newer than this "
            "profile's 140");
  EXPECT_EQ(ChooseRevision({}, 100).name, "");
}

TEST(Revisions, BranchesAndBadSchemes) {
  auto scheme = ParseRevisionScheme("branches esr-{firefox}-fix");
  ASSERT_TRUE(scheme.ok() && scheme->has_value());
  EXPECT_EQ(names(RevisionsInListing(
                **scheme,
                "1\trefs/heads/esr-115-fix\n2\trefs/heads/esr-x-fix\n3\trefs/tags/esr-128-fix\n")),
            (std::vector<std::string>{"esr-115-fix"}));
  auto none = ParseRevisionScheme("  ");
  ASSERT_TRUE(none.ok());
  EXPECT_FALSE(none->has_value());
  for (const char* bad : {"v{firefox}", "tags v", "tags {firefox}{firefox}", "commits {firefox}"}) {
    EXPECT_FALSE(ParseRevisionScheme(bad).ok()) << bad;
  }
}

}  // namespace
}  // namespace velum
