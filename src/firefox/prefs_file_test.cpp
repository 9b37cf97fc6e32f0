#include "firefox/prefs_file.h"

#include <gtest/gtest.h>

#include "base/text.h"

namespace velum {
namespace {

// "FUNCTION NAME=VALUE" per call, and the call's text as found.
std::string summary(std::string_view text) {
  std::vector<std::string> out;
  for (const PrefCall& c : PrefCalls(text)) {
    out.push_back(c.function + " " + c.name + "=" + c.value + " [" +
                  std::string(text.substr(c.begin, c.end - c.begin)) + "]");
    EXPECT_EQ(text.substr(c.valueBegin, c.valueEnd - c.valueBegin), c.value);
  }
  return Join(out, "\n");
}

TEST(PrefCalls, FindsEveryCallWithItsPlace) {
  struct Case {
    std::string text, want;
  } cases[] = {
      {"user_pref(\"a.b\", true);\n", "user_pref a.b=true [user_pref(\"a.b\", true);]"},
      {"  user_pref ( 'a' ,-3 ) ;", "user_pref a=-3 [user_pref ( 'a' ,-3 ) ;]"},
      {"pref(\"x\", \"a)b;\\\"c\"); sticky_pref(\"y\", 1.5, locked)",
       "pref x=\"a)b;\\\"c\" [pref(\"x\", \"a)b;\\\"c\");]\n"
       "sticky_pref y=1.5 [sticky_pref(\"y\", 1.5, locked)]"},
      {"// user_pref(\"gone\", 1);\n# user_pref(\"gone\", 2);\n/* user_pref(\"gone\", 3);\n*/"
       "user_pref(\"kept\", false);",
       "user_pref kept=false [user_pref(\"kept\", false);]"},
      {"user_pref(\"esc\\u00e9\\x41\\n\", 1);",
       "user_pref escéA\n=1 [user_pref(\"esc\\u00e9\\x41\\n\", 1);]"},
      {"user_pref(\"broken\" 1);\nuser_pref(\"unclosed, 1);\nuser_pref(\"next\", 2);\nnonsense",
       "user_pref next=2 [user_pref(\"next\", 2);]"},
      {"user_pref(\"crlf\", 1);\r\nuser_pref(\"two\", 2)\r\n",
       "user_pref crlf=1 [user_pref(\"crlf\", 1);]\nuser_pref two=2 [user_pref(\"two\", 2)]"},
  };
  for (const Case& c : cases) EXPECT_EQ(summary(c.text), c.want) << c.text;
}

TEST(QuotePrefName, EscapesQuotesAndBackslashes) {
  EXPECT_EQ(QuotePrefName("a.b"), "\"a.b\"");
  EXPECT_EQ(QuotePrefName("a\"b\\c"), "\"a\\\"b\\\\c\"");
  auto calls = PrefCalls("user_pref(" + QuotePrefName("a\"b\\c") + ", 1);");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].name, "a\"b\\c");
}

// A name with line breaks or other control characters stays on its line and
// reads back the same.
TEST(QuotePrefName, ControlCharactersBecomeEscapes) {
  const std::string name = "a\rb\nc\x1b[31m\x7f";
  EXPECT_EQ(QuotePrefName(name), "\"a\\rb\\nc\\x1b[31m\\x7f\"");
  auto calls = PrefCalls("user_pref(" + QuotePrefName(name) + ", 1);");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].name, name);
}

}  // namespace
}  // namespace velum
