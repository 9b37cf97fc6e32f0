// The YAML highlighter: the colour of each kind of token, and that it never
// changes the text it colours.
#include "console/yaml_highlight.h"

#include <gtest/gtest.h>

#include <random>
#include <regex>

#include "base/text.h"
#include "base/visible.h"
#include "support/testing.h"

namespace velum {
namespace {

std::string Visible(const std::string& s) {
  static const std::regex sgr("\x1b\\[[0-9;]*m");
  return std::regex_replace(s, sgr, "");
}

// The sequences of the "pygments" style's colours.
const std::string kReset = "\x1b[0m";
const std::string kComment = "\x1b[3m\x1b[38;2;61;123;123m";
const std::string kKey = "\x1b[1m\x1b[38;2;0;128;0m";  // also tags, booleans, null
const std::string kString = "\x1b[38;2;186;33;33m";
const std::string kEscape = "\x1b[1m\x1b[38;2;170;93;31m";
const std::string kNumber = "\x1b[38;2;102;102;102m";
const std::string kAnchor = "\x1b[38;2;25;23;124m";
const std::string kDocument = "\x1b[1m\x1b[38;2;0;0;255m";
const std::string kDirective = "\x1b[38;2;156;101;0m";

std::string C(const std::string& colour, const std::string& text) {
  return colour + text + kReset;
}

TEST(HighlightYAML, Tokens) {
  struct {
    std::string yaml;
    std::string want;
  } cases[] = {
      {"# note", C(kComment, "# note")},
      {"name: dusk", C(kKey, "name") + ": dusk"},
      {"url: https://e.org/a#b  # why",
       C(kKey, "url") + ": https://e.org/a#b  " + C(kComment, "# why")},
      {"by: \"a \\\"b\\\"\"", C(kKey, "by") + ": " + C(kString, "\"a ") + C(kEscape, "\\\"") +
                                  C(kString, "b") + C(kEscape, "\\\"") + C(kString, "\"")},
      {"s: 'it''s' # c", C(kKey, "s") + ": " + C(kString, "'it''s'") + " " + C(kComment, "# c")},
      {"n: [1, -2.5e3, 0x1F, .inf, 1.2.3]", C(kKey, "n") + ": [" + C(kNumber, "1") + ", " +
                                                C(kNumber, "-2.5e3") + ", " + C(kNumber, "0x1F") +
                                                ", " + C(kNumber, ".inf") + ", 1.2.3]"},
      {"b: {on: true, x: ~, y: Null, z: nope}",
       C(kKey, "b") + ": {" + C(kKey, "on") + ": " + C(kKey, "true") + ", " + C(kKey, "x") + ": " +
           C(kKey, "~") + ", " + C(kKey, "y") + ": " + C(kKey, "Null") + ", " + C(kKey, "z") +
           ": nope}"},
      {"a: &base !!map\nb: *base", C(kKey, "a") + ": " + C(kAnchor, "&base") + " " +
                                       C(kKey, "!!map") + "\n" + C(kKey, "b") + ": " +
                                       C(kAnchor, "*base")},
      {"%YAML 1.2\n---\nx: 1\n...", C(kDirective, "%YAML 1.2") + "\n" + C(kDocument, "---") + "\n" +
                                        C(kKey, "x") + ": " + C(kNumber, "1") + "\n" +
                                        C(kDocument, "...")},
      {"- a\n- b: c", "- a\n- " + C(kKey, "b") + ": c"},
      // Block scalars: every more-indented line is text, comments included.
      {"d: |\n  one\n\n  # two\ne: >-\n  three\nf: 4",
       C(kKey, "d") + ": |\n  " + C(kString, "one") + "\n\n  " + C(kString, "# two") + "\n" +
           C(kKey, "e") + ": >-\n  " + C(kString, "three") + "\n" + C(kKey, "f") + ": " +
           C(kNumber, "4")},
      {"- k: |\n    text\n  n: 1", "- " + C(kKey, "k") + ": |\n    " + C(kString, "text") + "\n  " +
                                       C(kKey, "n") + ": " + C(kNumber, "1")},
      // A quoted scalar over two lines.
      {"q: \"a\n  b\" # c", C(kKey, "q") + ": " + C(kString, "\"a") + "\n" + C(kString, "  b\"") +
                                " " + C(kComment, "# c")},
      {"k:v", "k:v"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HighlightYAML(c.yaml), c.want) << c.yaml;
  }
}

// Removing the escape sequences gives back the input with its control
// characters made visible, and no sequence runs over a line break.
TEST(HighlightYAML, KeepsTheTextExactly) {
  std::vector<std::string> inputs = {
      "",
      "\n",
      "name: dusk\r\nby: me\r\n",
      "key: \"unterminated\n",
      "key: 'open\n  still open\n",
      "{[}]]]: ,,, ::: - ? | > & * ! % @ `",
      "\xff\xfe invalid: \xc3 utf-8\n\tkey:\tvalue\n",
      "a: |\n  \n   deeper\n  x\n---\n...\n--- |\n text\n",
      std::string("nul\0byte: 1", 11),
  };
  std::string manifest =
      testing::ReadTextFile(testing::SourceDir() + "/src/console/testdata/manifest.yaml");
  ASSERT_FALSE(manifest.empty());
  inputs.push_back(manifest);
  // And random texts made of the characters that matter to YAML.
  std::mt19937 random(20240611);
  const std::string alphabet = " \t\n\r:-?#'\"\\[]{},&*!|>%~.0123456789abcxyzTrue\xc3\xa9";
  for (int n = 0; n < 500; ++n) {
    std::string text;
    size_t length = random() % 80;
    for (size_t i = 0; i < length; ++i) text += alphabet[random() % alphabet.size()];
    inputs.push_back(text);
  }
  for (const std::string& input : inputs) {
    std::string out = HighlightYAML(input);
    ASSERT_EQ(Visible(out), VisibleText(input));
    for (const std::string& line : Split(out, "\n")) {
      size_t lastColour = line.rfind("\x1b[38;2;");
      if (lastColour != std::string::npos) {
        EXPECT_NE(line.find(kReset, lastColour), std::string::npos) << line;
      }
    }
  }
}

}  // namespace
}  // namespace velum
