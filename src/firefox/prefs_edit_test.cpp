#include "firefox/prefs_edit.h"

#include <gtest/gtest.h>

namespace velum {
namespace {

constexpr const char* kPrefs =
    "// Mozilla User Preferences\r\n"
    "\n"
    "user_pref(\"a.one\", true);\n"
    "user_pref(\"b.two\", \"x\");\n"
    "// user_pref(\"c.three\", 1);\n"
    "user_pref(\"a.one\", false);\n"
    "user_pref(\"d.four\", 4);";

TEST(PrefsEdit, ReadsTheLastActiveValues) {
  auto values = UserPrefValues(kPrefs);
  EXPECT_EQ(values, (std::map<std::string, std::string>{
                        {"a.one", "false"}, {"b.two", "\"x\""}, {"d.four", "4"}}));
}

TEST(PrefsEdit, ChangesOnlyTheNamedLines) {
  std::string out = WithUserPrefs(kPrefs, {{"a.one", "true"},
                                           {"b.two", std::nullopt},
                                           {"c.three", "\"new\""},
                                           {"z.gone", std::nullopt}});
  EXPECT_EQ(out,
            "// Mozilla User Preferences\r\n"
            "\n"
            "user_pref(\"a.one\", true);\n"
            "// user_pref(\"c.three\", 1);\n"
            "user_pref(\"d.four\", 4);\n"
            "user_pref(\"c.three\", \"new\");\n");
  EXPECT_EQ(WithUserPrefs(kPrefs, {}), kPrefs);
  EXPECT_EQ(WithUserPrefs("", {{"q", "1"}}), "user_pref(\"q\", 1);\n");
  EXPECT_EQ(UserPrefCall("we\"ird", "true"), "user_pref(\"we\\\"ird\", true);");
}

}  // namespace
}  // namespace velum
