#include "console/indented_stream.h"

#include <gtest/gtest.h>

#include <vector>

namespace velum {
namespace {

std::string shown(const std::vector<std::string>& pieces) {
  IndentedStream stream{.indent = "    "};
  std::string out;
  for (const auto& p : pieces) out += FeedIndented(stream, p);
  return out + FinishIndented(stream);
}

TEST(IndentedStream, ShowsTheTrimmedTextIndentedBetweenEmptyLines) {
  struct {
    std::vector<std::string> pieces;
    std::string want;
  } cases[] = {
      {{"one\ntwo\n"}, "\n    one\n    two\n\n"},
      {{"\n\n  one", "\n", "\n", "two  ", "\n\n"}, "\n    one\n    \n    two\n\n"},
      {{"o", "n", "e\n", "  x"}, "\n    one\n      x\n\n"},
      {{}, "\n    \n\n"},
      {{" \n\t"}, "\n    \n\n"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(shown(c.pieces), c.want) << ::testing::PrintToString(c.pieces);
}

TEST(IndentedStream, APieceIsShownAsSoonAsItIsKnownToBeText) {
  IndentedStream stream{.indent = "  "};
  EXPECT_EQ(FeedIndented(stream, "\nstarted\n"), "\n  started");
  EXPECT_EQ(FeedIndented(stream, "done"), "\n  done");
  EXPECT_EQ(FinishIndented(stream), "\n\n");
}

}  // namespace
}  // namespace velum
