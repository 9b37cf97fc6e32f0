/*
 * Runs a table of texts through VisibleText and derives the expected answer of IsVisibleText from
 * the same row: a text is visible just when its expected output equals it.
 */
#include "base/visible.h"

#include <gtest/gtest.h>

namespace velum {
namespace {

TEST(VisibleText, ControlsBecomeVisibleEscapes) {
  struct Case {
    std::string in, want;
  };
  // Some literals are split because the digits in "31m" would otherwise join the \x escape before
  // them, and the NUL case passes its length since a plain literal would end at the NUL. U+200A
  // and U+2010 lie right beside the escaped range and must stay.
  const Case cases[] = {
      {"plain text", "plain text"},
      {"two\nlines", "two\nlines"},
      {"a\tb", "a    b"},
      {"rm -rf ~/x \x1b[2K\recho hello", "rm -rf ~/x \\e[2K\\recho hello"},
      {"bell\x07", "bell\\x07"},
      {"back\bspace", "back\\bspace"},
      {std::string("nul\0x", 5), "nul\\x00x"},
      {"del\x7f", "del\\x7f"},
      {"c1 \xc2\x9b"
       "31m",
       "c1 <U+009B>31m"},
      {"rtl \xe2\x80\xae"
       "txt",
       "rtl <U+202E>txt"},
      {"isolate \xe2\x81\xa6x\xe2\x81\xa9", "isolate <U+2066>x<U+2069>"},
      {"bad \xff byte", "bad \\xff byte"},
      {"zero\u200bwidth\u200cjoin\u200dx", "zero<U+200B>width<U+200C>join<U+200D>x"},
      {"marks \u200e\u200f", "marks <U+200E><U+200F>"},
      {"line\u2028para\u2029", "line<U+2028>para<U+2029>"},
      {"\ufeffbom", "<U+FEFF>bom"},
      {"arabic\u061cmark", "arabic<U+061C>mark"},
      {"kept \u200a\u2010\u2027\u2030", "kept \u200a\u2010\u2027\u2030"},
      {"accents é ✓ │", "accents é ✓ │"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(VisibleText(c.in), c.want) << c.in;
    EXPECT_EQ(IsVisibleText(c.in), c.in == c.want) << c.in;
  }
}

}  // namespace
}  // namespace velum
