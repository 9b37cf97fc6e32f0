/*
 * Runs whole lines through the call parser and single literals through the decoder. The line cases
 * cover commented-out calls, both quote kinds, separators inside a string, and broken or foreign
 * calls that must give nothing.
 */
#include "base/user_pref_line.h"

#include <gtest/gtest.h>

namespace velum {
namespace {

TEST(UserPrefLine, ReadsCalls) {
  struct Case {
    std::string line;
    bool found;
    bool commentedOut;
    std::string name;
    std::string value;
    // Compared with the line from `end` on, which pins down where the call stops.
    std::string after;  // what follows the call
  };
  // One case uses the delimiter x because its text contains a bracket followed by a quote, which
  // would close a plain raw string.
  const std::vector<Case> cases = {
      {R"(user_pref("a.b", true);)", true, false, "a.b", "true", ""},
      {R"(  user_pref("a.b",   "top"); // top or bottom)", true, false, "a.b", R"("top")",
       " // top or bottom"},
      {R"(// user_pref("x.y", 3);  // why)", true, true, "x.y", "3", "  // why"},
      {R"(user_pref('q', 'it\'s'))", true, false, "q", R"('it\'s')", ""},
      {R"(user_pref("esc\u0041\"", false);)", true, false, "escA\"", "false", ""},
      {R"x(user_pref("a", "b, c)");)x", true, false, "a", R"x("b, c)")x", ""},
      {R"(/* user_pref("a", true); */)", false, false, "", "", ""},
      {R"(user_pref("a" true);)", false, false, "", "", ""},
      {R"(user_pref("a, true);)", false, false, "", "", ""},
      {R"(pref("a", true);)", false, false, "", "", ""},
      {"", false, false, "", "", ""},
  };
  for (const auto& c : cases) {
    auto parsed = ParseUserPrefLine(c.line);
    // A mismatch stops the test here, before the fields are read.
    ASSERT_EQ(parsed.has_value(), c.found) << c.line;
    if (!parsed) continue;
    EXPECT_EQ(parsed->commentedOut, c.commentedOut) << c.line;
    EXPECT_EQ(parsed->name, c.name) << c.line;
    EXPECT_EQ(parsed->value, c.value) << c.line;
    EXPECT_EQ(c.line.substr(parsed->end), c.after) << c.line;
  }
}

TEST(UserPrefLine, DecodesStringLiterals) {
  EXPECT_EQ(DecodeStringLiteral(R"("a\nb")"), "a\nb");
  // The last two escapes form a surrogate pair and must give one code point.
  EXPECT_EQ(DecodeStringLiteral(R"('\x41\u00e9\ud83d\ude00')"), "A\u00e9\U0001F600");
  EXPECT_EQ(DecodeStringLiteral(R"("")"), "");
  EXPECT_FALSE(DecodeStringLiteral("top").has_value());
  // An unescaped inner quote, then a closing quote that is escaped: neither is a complete literal.
  EXPECT_FALSE(DecodeStringLiteral(R"("a"b")").has_value());
  EXPECT_FALSE(DecodeStringLiteral(R"("a\")").has_value());
}

}  // namespace
}  // namespace velum
