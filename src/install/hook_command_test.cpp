#include "install/hook_command.h"

#include <gtest/gtest.h>

namespace velum {
namespace {

const std::map<std::string, std::string> kPlain = {{"profile_path", "C:/Users/Zoë/p.default"},
                                                   {"firefox_version", "128.0"}};
const std::map<std::string, std::string> kSpaced = {
    {"profile_path", "C:/Users/Jo O'Neil/a&b $x \"q\"/p"}, {"firefox_version", "128.0"}};

TEST(HookCommandTest, PlainValuesStayAsTheyAre) {
  for (const char* templ : {"echo {{profile_path}} {{firefox_version}}",
                            "echo \"{{profile_path}}\" '{{profile_path}}'"}) {
    std::string want = templ;
    want.replace(want.find("{{profile_path}}"), 16, "C:/Users/Zoë/p.default");
    if (auto at = want.find("{{profile_path}}"); at != std::string::npos) {
      want.replace(at, 16, "C:/Users/Zoë/p.default");
    }
    if (auto at = want.find("{{firefox_version}}"); at != std::string::npos) {
      want.replace(at, 19, "128.0");
    }
    EXPECT_EQ(RenderHookCommand(templ, kPlain), want) << templ;
  }
}

// Each value reads back, in bash, as the text itself, wherever the tag
// stands: outside quotes, in double quotes, in single quotes, in $'...',
// in a command substitution inside double quotes.
TEST(HookCommandTest, ValuesAreQuotedForTheirPlace) {
  const std::string single = "'C:/Users/Jo O'\\''Neil/a&b $x \"q\"/p'";
  struct Case {
    const char* templ;
    std::string want;
  } cases[] = {
      {"cd {{profile_path}}", "cd " + single},
      {"cd {{ profile_path }}/chrome", "cd " + single + "/chrome"},
      {"cd \"{{profile_path}}/chrome\"", "cd \"C:/Users/Jo O'Neil/a&b \\$x \\\"q\\\"/p/chrome\""},
      {"echo '{{profile_path}}'", "echo 'C:/Users/Jo O'\\''Neil/a&b $x \"q\"/p'"},
      {"echo $'{{profile_path}}'", "echo $'C:/Users/Jo O\\'Neil/a&b $x \"q\"/p'"},
      {"echo \"$(ls {{profile_path}})\"", "echo \"$(ls " + single + ")\""},
      {"echo \"\\\"\" {{profile_path}}", "echo \"\\\"\" " + single},
      {"echo `ls {{profile_path}}`", "echo `ls 'C:/Users/Jo O'\\\\''Neil/a&b \\$x \"q\"/p'`"},
      {"echo \\' {{profile_path}}", "echo \\' " + single},
      {"echo its # {{profile_path}}\necho {{profile_path}}",
       "echo its # " + single + "\necho " + single},
      // Unchanged: triple braces and the & form, and tags of unknown names.
      {"echo {{{profile_path}}}", "echo C:/Users/Jo O'Neil/a&b $x \"q\"/p"},
      {"echo {{&profile_path}}", "echo C:/Users/Jo O'Neil/a&b $x \"q\"/p"},
      {"echo [{{variant}}]", "echo []"},
      {"{{#profile_path}}cd {{profile_path}}{{/profile_path}}", "cd " + single},
  };
  for (const auto& c : cases) EXPECT_EQ(RenderHookCommand(c.templ, kSpaced), c.want) << c.templ;
}

TEST(HookCommandTest, BrokenTemplatesGiveTheRenderersReason) {
  EXPECT_NE(RenderHookCommand("echo {{profile_path", kPlain).find("Unclosed"), std::string::npos);
}

TEST(HookCommandTest, ShellWords) {
  EXPECT_EQ(ShellWord(""), "''");
  EXPECT_EQ(ShellWord("a-b_c.d/e:f"), "a-b_c.d/e:f");
  EXPECT_EQ(ShellWord("a b"), "'a b'");
  EXPECT_EQ(ShellWord("it's"), "'it'\\''s'");
  EXPECT_EQ(ShellWord("~x"), "'~x'");
}

}  // namespace
}  // namespace velum
