#include "base/format.h"

#include <gtest/gtest.h>

#include "base/error.h"

namespace velum {
namespace {

TEST(Format, Verbs) {
  struct Case {
    std::string got, want;
  } cases[] = {
      {Sprintf("%s and %d", "a", 42), "a and 42"},
      {Sprintf("%q", "x\"y\\z\n"), R"("x\"y\\z\n")"},
      {Sprintf("%q", "tab\there\x01\x7f"), R"("tab\there\x01\x7f")"},
      {Sprintf("%q", "é ü 日本"), "\"é ü 日本\""},
      {Sprintf("%q", "\xff"), R"("\xff")"},
      {Sprintf("%q", "\u00a0\u2028"), R"("\u00a0\u2028")"},
      {Sprintf("100%% %s", "sure"), "100% sure"},
      {Sprintf("%v", std::vector<std::string>{"a", "b"}), "[a b]"},
      {Sprintf("%#v", std::vector<std::string>{"a", "b"}), R"([]string{"a", "b"})"},
      {Sprintf("%#v", std::vector<std::string>{}), "[]string{}"},
      {Sprintf("%v %v", true, 2.5), "true 2.5"},
      {Sprintf("%s %s", "only"), "only %!s(MISSING)"},
      {Sprintf("%d", int64_t{-7}), "-7"},
      {Sprintf("%v", 1e21), "1e+21"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(Format, SourceFormOfMaps) {
  auto m = FmtArg::Map(
      {{"use", FmtArg(true)}, {"THEME_NAME", FmtArg("x")}, {"VARIANT", FmtArg(nullptr)}});
  EXPECT_EQ(
      Sprintf("%#v", m),
      R"(map[string]interface {}{"use":true, "THEME_NAME":"x", "VARIANT":interface {}(nil)})");
  EXPECT_EQ(Sprintf("%v", m), "map[use:true THEME_NAME:x VARIANT:<nil>]");
}

TEST(Error, WrapsCauseText) {
  Error inner("open X: Access is denied.");
  Error mid = Errorf("while writing: %w", inner);
  Error outer = Errorf("couldn't install user.js: %w", mid);
  EXPECT_EQ(outer.text(), "couldn't install user.js: while writing: open X: Access is denied.");
  ASSERT_NE(outer.cause(), nullptr);
  EXPECT_EQ(outer.cause()->text(), mid.text());
  EXPECT_EQ(outer.root().text(), inner.text());
  EXPECT_EQ(Errorf("plain %s", "x").cause(), nullptr);
}

TEST(Error, NotFoundCodeSurvivesWrapping) {
  Error e = Errorf("while reading %s: %w", "f", Error("open f: no such file or directory", ENOENT));
  EXPECT_TRUE(IsNotFound(e));
  EXPECT_FALSE(IsNotFound(Error("x")));
}

TEST(Result, ValueOrError) {
  Result<int> good = 3;
  Result<int> bad = Error("no");
  ASSERT_TRUE(good.ok());
  EXPECT_EQ(*good, 3);
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error().text(), "no");
  Status fine;
  EXPECT_TRUE(fine.ok());
}

}  // namespace
}  // namespace velum
