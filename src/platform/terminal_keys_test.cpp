#include "platform/terminal_keys.h"

#include <gtest/gtest.h>

#include "base/format.h"

namespace velum {
namespace {

TEST(DecodeKeyTest, Table) {
  struct Case {
    std::string bytes;
    bool more;
    KeyKind kind;
    size_t length;
    char32_t ch = 0;
  } cases[] = {
      {"\x1b[A", true, KeyKind::Up, 3},        {"\x1b[B", true, KeyKind::Down, 3},
      {"\x1bOA", true, KeyKind::Up, 3},        {"\x1b[C", true, KeyKind::Right, 3},
      {"\x1b[1~", true, KeyKind::Home, 4},     {"\x1b[4~", true, KeyKind::End, 4},
      {"\x1b[5~x", true, KeyKind::Unknown, 4}, {"\x1b", false, KeyKind::Escape, 1},
      {"\x1bx", true, KeyKind::Escape, 1},     {"\x03", true, KeyKind::Interrupt, 1},
      {"\x04", true, KeyKind::EndOfInput, 1},  {"\r", true, KeyKind::Enter, 1},
      {"\r\n", true, KeyKind::Enter, 2},       {"\n", true, KeyKind::Enter, 1},
      {"\x7f", true, KeyKind::Backspace, 1},   {"\x08", true, KeyKind::Backspace, 1},
      {"jk", true, KeyKind::Char, 1, U'j'},    {" ", true, KeyKind::Char, 1, U' '},
      {"é", true, KeyKind::Char, 2, U'é'},     {"\xc3", false, KeyKind::Unknown, 1},
      {"\xff", true, KeyKind::Unknown, 1},     {"\x01", true, KeyKind::Unknown, 1},
  };
  for (const auto& c : cases) {
    auto key = DecodeKey(c.bytes, c.more);
    ASSERT_TRUE(key.has_value()) << QuoteText(c.bytes);
    EXPECT_EQ(key->kind, c.kind) << QuoteText(c.bytes);
    EXPECT_EQ(key->length, c.length) << QuoteText(c.bytes);
    if (c.kind == KeyKind::Char) {
      EXPECT_EQ(key->ch, c.ch) << QuoteText(c.bytes);
    }
  }
}

TEST(DecodeKeyTest, IncompleteSequencesWaitForMore) {
  for (std::string bytes : {"\x1b", "\x1b[", "\x1b[1", "\xc3", "\xe2\x9d"}) {
    EXPECT_FALSE(DecodeKey(bytes, true).has_value()) << QuoteText(bytes);
    EXPECT_TRUE(DecodeKey(bytes, false).has_value()) << QuoteText(bytes);
  }
}

}  // namespace
}  // namespace velum
