#include "console/error_report.h"

#include <gtest/gtest.h>

namespace velum {
namespace {

using Lines = std::vector<std::string>;

TEST(ErrorChainMessages, OneMessagePerErrorOfTheChain) {
  const Error root("open X: Access is denied.");
  const struct {
    std::string what;
    Error error;
    Lines messages;
  } cases[] = {
      {"a text alone is one message, its colons included", Error("a: b: c"), {"a: b: c"}},
      {"each wrapping error adds its own message",
       Errorf("couldn't install user.js: %w", Errorf("while writing: %w", root)),
       {"couldn't install user.js", "while writing", "open X: Access is denied."}},
      {"an error that passes its cause on adds none",
       Errorf("%w", Errorf("a: %w", root)),
       {"a", "open X: Access is denied."}},
      {"a cause inside the message stays there",
       Errorf("couldn't (%w) now", root),
       {"couldn't (open X: Access is denied.) now"}},
      {"an empty cause is an empty message", Errorf("a: %w", Error("")), {"a", ""}},
  };
  for (const auto& c : cases) EXPECT_EQ(ErrorChainMessages(c.error), c.messages) << c.what;
}

TEST(WrapMessage, WordsLineBreaksAndLists) {
  const struct {
    std::string what, text;
    size_t width;
    Lines lines;
  } cases[] = {
      {"words fill the lines", "aaa bbb ccc", 7, {"aaa bbb", "ccc"}},
      {"a word longer than a line stands alone", "x aaaaaaaaaaaa y", 5, {"x", "aaaaaaaaaaaa", "y"}},
      {"a line break inside prose is a space",
       "the theme in the\nprofile, merging",
       80,
       {"the theme in the profile, merging"}},
      {"an empty line stays", "a\n\nb", 80, {"a", "", "b"}},
      {"a program's lines keep their breaks",
       "exit status 128: Cloning into 'x'...\nfatal: remote error: no such repository\nhint: "
       "check the name",
       80,
       {"exit status 128: Cloning into 'x'...", "fatal: remote error: no such repository",
        "hint: check the name"}},
      {"list items keep their lines and hang under their text",
       "Left to do:\n- move the new-tab button\n* and pick a theme",
       14,
       {"Left to do:", "- move the", "  new-tab", "  button", "* and pick a", "  theme"}},
      {"an indented line keeps its line and indentation",
       "add this line:\n    @import \"a b.css\";",
       80,
       {"add this line:", "    @import \"a b.css\";"}},
      {"wide characters take two columns", "日本 語", 4, {"日本", "語"}},
      {"an empty text is one empty line", "", 10, {""}},
  };
  for (const auto& c : cases) EXPECT_EQ(WrapMessage(c.text, c.width), c.lines) << c.what;
}

}  // namespace
}  // namespace velum
