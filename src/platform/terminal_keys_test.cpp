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

TEST(DecodeConsoleKeyTest, Table) {
  struct Case {
    unsigned virtualKey;
    char32_t ch;
    bool down;
    std::optional<KeyKind> kind;
    char32_t typed = 0;
  } cases[] = {
      {0x26, 0, true, KeyKind::Up},          {0x28, 0, true, KeyKind::Down},
      {0x25, 0, true, KeyKind::Left},        {0x27, 0, true, KeyKind::Right},
      {0x24, 0, true, KeyKind::Home},        {0x23, 0, true, KeyKind::End},
      {0x0D, U'\r', true, KeyKind::Enter},   {0x08, 0x08, true, KeyKind::Backspace},
      {0x1B, 0x1B, true, KeyKind::Escape},   {0x43, 0x03, true, KeyKind::Interrupt},
      {0x44, 0x04, true, KeyKind::EndOfInput}, {0x5A, 0x1A, true, KeyKind::EndOfInput},
      {0x20, U' ', true, KeyKind::Char, U' '}, {0x4A, U'j', true, KeyKind::Char, U'j'},
      {0, U'é', true, KeyKind::Char, U'é'},  {0, U'😀', true, KeyKind::Char, U'😀'},
      {0x12, U'ë', false, KeyKind::Char, U'ë'}, {0x4A, U'j', false, std::nullopt},
      {0x10, 0, true, std::nullopt},         {0x70, 0, true, std::nullopt},
      {0x41, 0x01, true, KeyKind::Unknown},
  };
  for (const auto& c : cases) {
    auto key = DecodeConsoleKey(c.virtualKey, c.ch, c.down);
    std::string what = std::to_string(c.virtualKey) + "/" + std::to_string(c.ch);
    ASSERT_EQ(key.has_value(), c.kind.has_value()) << what;
    if (!key) continue;
    EXPECT_EQ(key->kind, *c.kind) << what;
    if (c.kind == KeyKind::Char) {
      EXPECT_EQ(key->ch, c.typed) << what;
    }
  }
}

}  // namespace
}  // namespace velum
