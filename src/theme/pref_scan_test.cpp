#include "theme/pref_scan.h"

#include <gtest/gtest.h>

namespace velum {
namespace {

// "name" for a bare test, "name=value" for a comparison, sorted by name.
std::vector<std::string> found(std::string_view css) {
  StylesheetScan scan;
  ScanStylesheet(css, scan);
  std::vector<std::string> out;
  for (const auto& [name, use] : scan.prefs) {
    if (use.bare) out.push_back(name);
    for (const auto& v : use.values) out.push_back(name + "=" + v);
  }
  return out;
}

using Names = std::vector<std::string>;

TEST(PrefScan, EachForm) {
  struct Case {
    const char* css;
    Names expected;
  };
  const std::vector<Case> cases = {
      {R"(@media -moz-pref("a.b") { x { color: red } })", {"a.b"}},
      {R"(@media -moz-pref('a.b', 'top') {})", {"a.b=top"}},
      {R"(@media -moz-pref( "a.b" , "top" ) {})", {"a.b=top"}},
      {R"(@supports -moz-bool-pref("a.c") {})", {"a.c"}},
      {R"(@media (-moz-bool-pref: "a.d") and (-moz-platform: linux) {})", {"a.d"}},
      {R"(@MEDIA -MOZ-PREF("a.e") {})", {"a.e"}},
      {R"(@media not -moz-pref("n.x") {})", {"n.x"}},
      {R"(@media -moz-pref("o.x") or (not -moz-pref("o.y", "v")) {})", {"o.x", "o.y=v"}},
      {R"(@media (-moz-pref("p.x")) and (not (-moz-bool-pref: "p.y")), print {})", {"p.x", "p.y"}},
      {R"(@supports not (-moz-bool-pref("s.x")) {})", {"s.x"}},
      // Nested rules are found wherever they stand.
      {R"(a { @media -moz-pref("in.x") { b { c: d } } } @media screen { @media -moz-pref("in.y") {} })",
       {"in.x", "in.y"}},
      // Escapes inside the strings.
      {R"(@media -moz-pref("e\.x", "a\"b") {})", {"e.x=a\"b"}},
      // Comments inside a condition are skipped, the rest is read.
      {R"(@media /* -moz-pref("c.no") */ -moz-pref("c.yes") {})", {"c.yes"}},
  };
  for (const auto& c : cases) EXPECT_EQ(found(c.css), c.expected) << c.css;
}

TEST(PrefScan, TextThatOnlyLooksLikeACondition) {
  const std::vector<const char*> nothing = {
      R"(/* @media -moz-pref("x.comment") {} */)",
      R"css(a::before { content: "@media -moz-pref('x.string')"; })css",
      R"(a::before { content: '@media -moz-pref("x.string2")'; })",
      R"(a { --v: -moz-pref("x.outside"); })",
      R"css(@media screen { a { content: "-moz-pref(\"x.in-block\")" } })css",
      R"(@media -moz-prefs("x.other") {})",
      R"(@media -moz-pref(x.unquoted) {})",
      R"css(@font-face { src: url("@media -moz-pref('x')") })css",
      R"(/* unclosed @media -moz-pref("x.unclosed"))",
  };
  for (const char* css : nothing) EXPECT_EQ(found(css), Names{}) << css;
}

TEST(PrefScan, EachPreferenceOnceWithItsValues) {
  StylesheetScan scan;
  ScanStylesheet(R"(
    @media -moz-pref("t.pos", "bottom") {}
    @media not -moz-pref("t.pos", "bottom") {}
    @media -moz-pref("t.pos", "left") {}
    @media -moz-pref("t.mix") {} @media -moz-pref("t.mix", "a") {}
  )",
                 scan);
  ScanStylesheet(R"(@import url("more.css"); @import 'b.css' screen; @import url(c.css);
                    @media -moz-pref("t.pos", "bottom") {})",
                 scan);
  ASSERT_EQ(scan.prefs.size(), 2u);
  EXPECT_FALSE(scan.prefs["t.pos"].bare);
  EXPECT_EQ(scan.prefs["t.pos"].values, (Names{"bottom", "left"}));
  EXPECT_TRUE(scan.prefs["t.mix"].bare);
  EXPECT_EQ(scan.prefs["t.mix"].values, (Names{"a"}));
  EXPECT_EQ(scan.imports, (Names{"more.css", "b.css", "c.css"}));
}

}  // namespace
}  // namespace velum
