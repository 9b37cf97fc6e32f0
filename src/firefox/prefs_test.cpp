#include "firefox/prefs.h"

#include <gtest/gtest.h>

#include "support/testing.h"

namespace velum {
namespace {

TEST(ValueOfUserPrefCall, FindsTheLastCallOfAPreference) {
  struct Case {
    std::string prefs;
    std::string want;  // the value, or the error text
    bool ok;
  } cases[] = {
      {"user_pref(\"a.b\", \"91.0\");\n", "91.0", true},
      {"user_pref(\"a.b\", \"90.0\");\nuser_pref(\"x\", 1);\nuser_pref(\"a.b\", \"91.0\");\n",
       "91.0", true},
      {"  \tuser_pref(\"a.b\" ,  \"91.0\"  )  ;  \n", "91.0", true},
      {"user_pref(\"a.b\", \"91.0\")\n", "91.0", true},
      {"user_pref(\"a.b\", \"91.0\");\r\n", "91.0", true},
      {"user_pref(\"a.b\", 91);", "91", true},
      {"user_pref(\"a.b\", 91.5);", "91.5", true},
      {"user_pref(\"a.b\", 91.0);", "91", true},
      {"user_pref(\"a.b\", 1e21);", "1e+21", true},
      {"user_pref(\"a.b\", true);", "true", true},
      {"user_pref(\"a.b\", false);", "false", true},
      {"user_pref(\"a.b\", \"with (parens)\");", "with (parens)", true},
      {"user_pref(\"a.b\", \"caf\\u00e9\");", "café", true},
      {"user_pref(\"a.b\", null);", "null", true},
      {"// user_pref(\"a.b\", \"91.0\");\n", "key \"a.b\" not found", false},
      {"user_pref(\"a.b\", \"91.0\"); // note\n", "key \"a.b\" not found", false},
      {"user_pref(\"a.b\",\n\"91.0\");\n", "key \"a.b\" not found", false},
      {"user_pref(\"a.b\", \"91.0\");\n;\n", "91.0", true},
      // The name is matched literally: a dot is a dot.
      {"user_pref(\"aXb\", \"91.0\");\n", "key \"a.b\" not found", false},
      {"", "key \"a.b\" not found", false},
      {"user_pref(\"a.b\", 91.0.2);", "while intepreting value \"91.0.2\": ", false},
      // Only a line that is one call counts; its value runs to the last ")".
      {"x user_pref(\"a.b\", 1);\nuser_pref(\"a.b\", 2);", "2", true},
      {"user_pref(\"a.b\", 2);\nx user_pref(\"a.b\", 1);", "2", true},
      {"user_pref(\"a.b\", 1); user_pref(\"a.b\", 2);", "while intepreting value \"1); user_pref", false},
      {"user_pref(\"a.b\", \"x)\"));", "while intepreting value \"\\\"x)\\\")\"", false},
      {"user_pref(\"a.b\",   );", "while intepreting value \" \"", false},
      {"user_pref(\"a.b\", 1);;", "key \"a.b\" not found", false},
      {"user_pref(\"a.b\"1);", "key \"a.b\" not found", false},
  };
  for (const Case& c : cases) {
    Result<std::string> v = ValueOfUserPrefCall(c.prefs, "a.b");
    ASSERT_EQ(v.ok(), c.ok) << c.prefs;
    if (v.ok()) {
      EXPECT_EQ(*v, c.want) << c.prefs;
    } else {
      EXPECT_TRUE(v.error().text().starts_with(c.want)) << c.prefs << ": " << v.error().text();
    }
  }
}

TEST(ValueOfUserPrefCall, NamesWithExpressionCharactersAreLiteral) {
  EXPECT_EQ(*ValueOfUserPrefCall("user_pref(\"a(b)*\", 3);", "a(b)*"), "3");
  EXPECT_FALSE(ValueOfUserPrefCall("user_pref(\"abbb\", 3);", "ab*").ok());
}

}  // namespace
}  // namespace velum
