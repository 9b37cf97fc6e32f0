#include "platform/command_line.h"

#include <gtest/gtest.h>

#include "base/format.h"

namespace velum {
namespace {

TEST(CommandLine, QuotingTable) {
  struct Case {
    std::string arg;
    std::string quoted;
  } cases[] = {
      {"plain", "plain"},
      {"", "\"\""},
      {"two words", "\"two words\""},
      {"tab\there", "\"tab\there\""},
      {"line\nbreak", "\"line\nbreak\""},
      {"say \"hi\"", "\"say \\\"hi\\\"\""},
      {"a\"b", "\"a\\\"b\""},
      {"C:\\Program Files\\", "\"C:\\Program Files\\\\\""},
      {"C:\\no\\spaces\\", "C:\\no\\spaces\\"},
      {"back\\\"quote", "\"back\\\\\\\"quote\""},
      {"\\\\server\\share x", "\"\\\\server\\share x\""},
      {"Zoë", "Zoë"},
      {"100%", "100%"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(QuoteCommandLineArgument(c.arg), c.quoted) << QuoteText(c.arg);
  }
}

// Whatever the arguments hold, the program gets them back as they were.
TEST(CommandLine, ArgumentsComeBackUnchanged) {
  const std::vector<std::string> args = {
      "",           "a b",         "\"",         "\\",
      "\\\\",       "a\\",         "a\\\\",      "a\\\"b",
      "\"\"",       " ",           "x\"y z\"",   "trailing\\ ",
      "C:\\a b\\",  "--opt=\"v\"", "é ü \\\" ö", "\t\\\\\"\\\\",
      "\\\"\\\\\"",
  };
  for (const auto& program :
       {std::string("C:\\Program Files\\Git\\cmd\\git.exe"), std::string("git.exe")}) {
    std::string line = JoinCommandLine(program, args);
    std::vector<std::string> want = {program};
    want.insert(want.end(), args.begin(), args.end());
    EXPECT_EQ(SplitCommandLine(line), want) << line;
  }
}

TEST(CommandLine, SplittingTable) {
  struct Case {
    std::string line;
    std::vector<std::string> args;
  } cases[] = {
      {"prog a  b", {"prog", "a", "b"}},
      {"\"C:\\x y\\prog.exe\" \"\" z", {"C:\\x y\\prog.exe", "", "z"}},
      {"prog a\\\\b \"c\\\\\" d", {"prog", "a\\\\b", "c\\", "d"}},
      {"prog \"a\"\"b\"", {"prog", "a\"b"}},
      {"prog a\\\"b", {"prog", "a\"b"}},
      {"C:\\dir\\prog.exe \\\\\\\"x", {"C:\\dir\\prog.exe", "\\\"x"}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitCommandLine(c.line), c.args) << c.line;
}

TEST(CommandLine, BatchFilesTakeOnlyPlainArguments) {
  for (std::string arg : {"plain", "with space", "C:\\dir\\file", "https://example.com/a/b.git"}) {
    EXPECT_TRUE(SafeBatchArgument(arg)) << arg;
  }
  for (std::string arg :
       {"a\"b", "%PATH%", "a&b", "a|b", "a>b", "a<b", "a^b", "(a)", "!x!", "a\nb"}) {
    EXPECT_FALSE(SafeBatchArgument(arg)) << arg;
  }
}

}  // namespace
}  // namespace velum
