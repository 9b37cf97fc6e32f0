/*
 * Exercises the text helpers with short literals, mostly at their edges: empty texts, separators
 * at the end, invalid bytes, combining marks and escape sequences. The cases are independent of
 * one another.
 */
#include "base/text.h"

#include <gtest/gtest.h>

namespace velum {
namespace {

TEST(Text, TrimAndSplit) {
  EXPECT_EQ(TrimSpace("  a b \t\n"), "a b");
  // U+00A0 is matched by its listed value, U+3000 by its Unicode category.
  EXPECT_EQ(TrimSpace("\u00a0x\u3000"), "x");
  EXPECT_EQ(TrimChars("-_nord. ", "-_ ."), "nord");
  EXPECT_EQ(TrimChars("--", "-"), "");
  EXPECT_EQ(Split("a: b: ", ": "), (std::vector<std::string>{"a", "b", ""}));
  EXPECT_EQ(Split("", ","), (std::vector<std::string>{""}));
  EXPECT_EQ(ReplaceAll("a.b.c", ".", "::"), "a::b::c");
}

TEST(Text, UnicodeCaseAndNormalForm) {
  EXPECT_EQ(ToLowerSimple("My THEME Ä Σ"), "my theme ä σ");
  // The literal is in two pieces because "\xffA" would be read as one hexadecimal escape.
  EXPECT_EQ(ToLowerSimple("\xff"
                          "A"),
            "\xff"
            "a");  // invalid bytes stay
  EXPECT_EQ(ToNFC("e\u0301"), "\u00e9");
  EXPECT_EQ(ToNFC("\u00e9"), "\u00e9");
}

TEST(Text, Levenshtein) {
  // Swapped letters cost two, as the distance knows no transposition.
  EXPECT_EQ(Levenshtein(ToCodePoints("materai"), ToCodePoints("materia")), 2u);
  EXPECT_EQ(Levenshtein(ToCodePoints("my theme"), ToCodePoints("my-theme")), 1u);
  EXPECT_EQ(Levenshtein(ToCodePoints("é"), ToCodePoints("e")), 1u);  // code points, not bytes
  EXPECT_EQ(Levenshtein(ToCodePoints(""), ToCodePoints("abc")), 3u);
}

TEST(Text, DisplayWidth) {
  EXPECT_EQ(DisplayWidth("abc"), 3u);
  EXPECT_EQ(DisplayWidth("日本"), 4u);
  EXPECT_EQ(DisplayWidth("e\u0301"), 1u);
  EXPECT_EQ(DisplayWidth("\x1b[1mab\x1b[0m"), 2u);
}

TEST(PrefixEachLine, Cases) {
  EXPECT_EQ(prefixEachLine("a\nb", "  "), "  a\n  b");
  // The final line feed begins a fourth, empty line, which gets its prefix too.
  EXPECT_EQ(prefixEachLine("a\n\nb\n", "> "), "> a\n> \n> b\n> ");
  EXPECT_EQ(prefixEachLine("x", "-"), "-x");
  EXPECT_EQ(prefixEachLine("", "  "), "  ");
}

TEST(Apply, Cases) {
  // Doubles the text, despite its name, so that a changed element is easy to tell.
  auto upper = [](const std::string& s) { return s + s; };
  EXPECT_EQ(velum::apply(upper, {"a", "b"}), (std::vector<std::string>{"aa", "bb"}));
  EXPECT_TRUE(velum::apply(upper, {}).empty());
}

}  // namespace
}  // namespace velum
