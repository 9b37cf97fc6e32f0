#include "platform/escape_filter.h"

#include <gtest/gtest.h>

#include "base/format.h"

namespace velum {
namespace {

TEST(EscapeFilter, SequencesAreTakenOut) {
  struct Case {
    std::string in;
    std::string out;
  } cases[] = {
      {"plain text\n", "plain text\n"},
      {"\x1b[1m\x1b[33mwarning\x1b[0m\n", "warning\n"},
      {"\r\x1b[K\x1b[2mprogress\x1b[0m", "\rprogress"},
      {"\x1b[?25lhidden\x1b[?25h", "hidden"},
      {"\x1b[3A\x1b[Jframe", "frame"},
      {"\x1b]0;title\atext", "text"},
      {"\x1b]8;;https://x\x1b\\link", "link"},
      {"a\x1b"
       "7b",
       "ab"},
      {"Zoë ❯ ◉", "Zoë ❯ ◉"},
  };
  for (const auto& c : cases) {
    EscapeFilter filter;
    EXPECT_EQ(FilterEscapes(filter, c.in), c.out) << QuoteText(c.in);
    EXPECT_EQ(filter.pending, "") << QuoteText(c.in);
  }
}

// However the text is cut into pieces, the same text comes out.
TEST(EscapeFilter, SequencesCutBetweenPieces) {
  const std::string text = "\x1b[1mbold\x1b[0m \x1b]0;t\a\x1b[38;5;208mcolour\x1b[0m end";
  for (size_t cut = 0; cut <= text.size(); ++cut) {
    EscapeFilter filter;
    std::string out = FilterEscapes(filter, text.substr(0, cut));
    out += FilterEscapes(filter, text.substr(cut));
    EXPECT_EQ(out, "bold colour end") << cut;
  }
}

TEST(EscapeFilter, WithoutColourKeepsOtherSequences) {
  struct Case {
    std::string in;
    std::string out;
  } cases[] = {
      {"plain [bold] text\n", "plain [bold] text\n"},
      {"\x1b[1m\x1b[33mwarning\n\x1b[0m", "warning\n"},
      {"\x1b[38;2;241;109;12m•\x1b[0m step", "• step"},
      {"\x1b[0;1;3mrendered\x1b[0m", "rendered"},
      {"\r\x1b[K\x1b[3A\x1b[Jframe", "\r\x1b[K\x1b[3A\x1b[Jframe"},
      {"\x1b[?25l", "\x1b[?25l"},
      {"cut \x1b[1", "cut \x1b[1"},
  };
  for (const auto& c : cases) EXPECT_EQ(WithoutColour(c.in), c.out) << QuoteText(c.in);
}

}  // namespace
}  // namespace velum
