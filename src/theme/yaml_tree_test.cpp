#include "theme/yaml_tree.h"

#include <gtest/gtest.h>

namespace velum {
namespace {

TEST(ParseYamlGeneral, StrictAboutWhatItAccepts) {
  std::string bomb = "a: &a [x, x, x, x, x, x, x, x, x, x]\n";
  std::string prev = "a";
  for (std::string n : {"b", "c", "d", "e", "f", "g"}) {
    bomb += n + ": &" + n + " [";
    for (int i = 0; i < 10; ++i) bomb += (i ? ", *" : "*") + prev;
    bomb += "]\n";
    prev = n;
  }
  struct Case {
    std::string text, error;
  } cases[] = {
      {"by: \"x\nname: y\n", "line 1: unterminated quoted scalar"},
      {"by: 'x\nname: y\n", "line 1: unterminated quoted scalar"},
      {"by: \"x\\\"\n", "line 1: unterminated quoted scalar"},
      {"a: 1\nb: 2\na: 3\n", "line 3: duplicate mapping key \"a\""},
      {"v:\n  x: {}\n  'x': {}\n", "line 3: duplicate mapping key \"x\""},
      {bomb, "the document expands to more than 100000 nodes"},
      // Found by fuzzing: an alias inside the node it names.
      {"a: &a [*a, x]\n", "line 1: the document nests deeper than 128 levels"},
  };
  for (const auto& c : cases) {
    auto got = ParseYamlGeneral(c.text);
    ASSERT_FALSE(got.ok()) << c.text;
    EXPECT_EQ(got.error().text(), c.error);
  }
  for (const char* fine :
       {"a: \"x\\\"y\"\n", "a: 'it''s'\n", "a: &x 1\nb: *x\n", "a: \"two\n  lines\"\n"}) {
    EXPECT_TRUE(ParseYamlGeneral(fine).ok()) << fine;
  }
}

}  // namespace
}  // namespace velum
