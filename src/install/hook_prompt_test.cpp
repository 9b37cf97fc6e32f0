#include "install/hook_prompt.h"

#include <gtest/gtest.h>

namespace velum {
namespace {

std::string repeated(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

TEST(HookQuestion, TheWholeCommandOrWhatIsLeftOut) {
  struct Case {
    std::string name, command;
    size_t columns, rows;
    std::string want;
  };
  const Case cases[] = {
      {"one line", "echo hi", 80, 24, "Run this command? echo hi"},
      {"one line and its line feed", "echo hi\n", 80, 24, "Run this command? echo hi"},
      {"controls", "echo \x1b[2Khi\r\u200b", 80, 24, "Run this command? echo \\e[2Khi\\r<U+200B>"},
      {"two lines", "rm -rf ~/x\necho hello", 80, 24,
       "Run this command? It has 2 lines:\n"
       " 1 │ rm -rf ~/x\n"
       " 2 │ echo hello\n"
       "Run all 2 lines shown above?"},
      {"newlines hiding the first line", "rm -rf ~/x" + std::string(60, '\n') + "echo hello", 80,
       40,
       "Run this command? It has 61 lines:\n"
       "  1 │ rm -rf ~/x\n"
       "    ┆ (59 empty lines: 2 to 60)\n"
       " 61 │ echo hello\n"
       "Run all 61 lines shown above?"},
      {"one empty line is a line", "a\n\nb", 80, 24,
       "Run this command? It has 3 lines:\n"
       " 1 │ a\n"
       " 2 │ \n"
       " 3 │ b\n"
       "Run all 3 lines shown above?"},
      {"spaces count as empty", "a\n  \n\t\nb", 80, 24,
       "Run this command? It has 4 lines:\n"
       " 1 │ a\n"
       "   ┆ (2 empty lines: 2 to 3)\n"
       " 4 │ b\n"
       "Run all 4 lines shown above?"},
      {"more lines than rows", repeated("echo x\n", 30), 80, 8,
       "Run this command? It has 30 lines:\n"
       "  1 │ echo x\n"
       "  2 │ echo x\n"
       "  3 │ echo x\n"
       "  4 │ echo x\n"
       "  5 │ echo x\n"
       "    ┆ (25 more lines not shown)\n"
       "Run all of it, even what is not shown?"},
      {"a long line is wrapped", "echo " + std::string(50, 'a') + "\nb", 30, 24,
       "Run this command? It has 2 lines:\n"
       " 1 │ echo aaaaaaaaaaaaaaaaaaa\n"
       "   ┆ aaaaaaaaaaaaaaaaaaaaaaaa\n"
       "   ┆ aaaaaaa\n"
       " 2 │ b\n"
       "Run all 2 lines shown above?"},
      {"a line longer than the screen", "true " + std::string(2000, ' ') + "; rm -rf ~/x", 40, 6,
       "Run this command? It has 1 line:\n"
       " 1 │ true                              \n"
       "   ┆                                   \n"
       "   ┆                                   \n"
       "   ┆ (the rest of line 1 not shown)\n"
       "Run all of it, even what is not shown?"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HookQuestion(c.command, c.columns, c.rows), c.want) << c.name;
  }
}

}  // namespace
}  // namespace velum
