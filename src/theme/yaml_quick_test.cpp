#include "theme/yaml_quick.h"

#include <random>

#include <gtest/gtest.h>

namespace velum {
namespace {

// Differences between two trees, empty when they agree. The line of a null
// node is not compared (the general reader puts it on the next token).
std::string difference(const YamlNode& a, const YamlNode& b, const std::string& where = "/") {
  if (a.type != b.type) return where + ": type";
  if (a.IsNull()) return "";
  if (a.line != b.line) {
    return where + ": line " + std::to_string(a.line) + " vs " + std::to_string(b.line);
  }
  if (a.IsScalar() && (a.scalar != b.scalar || a.tag != b.tag)) {
    return where + ": scalar [" + a.scalar + "] " + a.tag + " vs [" + b.scalar + "] " + b.tag;
  }
  if (a.items.size() != b.items.size()) return where + ": size";
  for (size_t i = 0; i < a.items.size(); ++i) {
    std::string d = difference(a.items[i], b.items[i], where + std::to_string(i) + "/");
    if (!d.empty()) return d;
  }
  return "";
}

// Checks that the quick reader either gives up or agrees with the general
// one; returns whether it took the text.
bool agrees(const std::string& text) {
  std::optional<YamlNode> quick = ParseYamlQuick(text);
  if (!quick) return false;
  Result<YamlNode> general = ParseYamlGeneral(text);
  EXPECT_TRUE(general.ok()) << "quick reader took a text the general one rejects:\n"
                            << text << "\n-> " << general.error().text();
  if (general.ok()) {
    EXPECT_EQ(difference(*quick, *general), "") << text;
  }
  return true;
}

TEST(YamlQuick, AgreesWithTheGeneralReader) {
  struct Case {
    const char* text;
    bool quick;  // whether the quick reader takes it
  };
  const Case cases[] = {
      {"", true},
      {"# comment\n\n   \n", true},
      {"name: x\n", true},
      {"name: x", true},
      {"a: 1\nb: two words\nc: 'quoted # not comment'\nd: \"dq\"\n", true},
      {"a: b # comment\nc: 'd'   # comment\n", true},
      {"a: x, y [z] {w}\n", true},
      {"a: https://example.org/x:y#z\n", true},
      {"a: it's\n", true},
      {"k  : v  \n", true},
      {"a: -42\nb: -.inf\nc: .5\n", true},
      {"a: ~\nb: null\nc: Null\nd: NULL\ne:\nf: '~'\n", true},
      {"~: 1\nnull: 2\n", true},
      {"a: 1\na: 2\n", false},  // a repeated key is an error, the general reader's
      {"copy from: x\nuser.js: y\n", true},
      {"a:\n  b:\n    c: 1\n  d: 2\ne: 3\n", true},
      {"a:\n- x\n- y\nb: 1\n", true},
      {"a:\n  - x\n  -\n  - ~\n  - 'q'\n", true},
      {"a:\n  -\n    b: 1\n  - c\n", true},
      {"- a\n- b\n", true},
      {"a: []\nb: [x, 'y', \"z\"]\nc: [ spaced , out ]  # c\nd: {}\n", true},
      {"a: [~, null, 1]\n", true},
      {"café: naïve — ✓\n", true},
      {"a: #not a value\n", true},
      {"a: 'x'y\n", false},
      {"a: \"x\" y\n", false},
      {"a: 'it''s'\n", false},
      {"a: \"tab\\t\"\n", false},
      {"a: |\n  block\n", false},
      {"a: >\n  folded\n", false},
      {"a: &x 1\nb: *x\n", false},
      {"a: !!str 1\n", false},
      {"a: 1\n  b\n", false},
      {"a:\n  continued\n  plain\n", false},
      {"a: b: c\n", false},
      {"a: b:\n", false},
      {"a:b\n", false},
      {"just text\n", false},
      {"  a: 1\n", false},
      {"---\na: 1\n", false},
      {"a: 1\n...\n", false},
      {"%YAML 1.2\n---\na: 1\n", false},
      {"a: [1, [2]]\n", false},
      {"a: [1,]\n", false},
      {"a: [1\n", false},
      {"a: {b: 1}\n", false},
      {"- a: 1\n  b: 2\n", false},
      {"- - a\n", false},
      {"a: 1\n- b\n", false},
      {"a:\n    b: 1\n  c: 2\n", false},
      {"'a': 1\n", false},
      {"[a]: 1\n", false},
      {"? a\n: b\n", false},
      {"a:\tb\n", false},
      {"a: b\r\n", false},
      {"a: \xff\n", false},
      {"a: x\xc2\x85y\n", false},
      {"\xef\xbb\xbf"
       "a: 1\n",
       false},
      {"a: -\n", false},
      {"a: - x\n", false},
      {"a: @x\n", false},
      {"a: `x`\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(agrees(c.text), c.quick);
  }
}

// Many texts put together from pieces of manifests, valid or not: whatever
// the quick reader takes, it must read as the general reader does.
TEST(YamlQuick, AgreesOnGeneratedTexts) {
  const std::vector<std::string> pieces = {
      "name: x",
      "velum: 1",
      "config:",
      "  a.b: true",
      "  c: 'd'",
      "  - e",
      "- f",
      "assets:",
      "  - g/**",
      "variants:",
      "  dark:",
      "    userChrome: d.css",
      "    assets: [a, b]",
      "    config: {}",
      "  light: ~",
      "    - h",
      "os:",
      "  windows: win",
      "  linux:",
      "# note",
      "",
      "x: y # z",
      "x: 'q' # r",
      "  - 'i'",
      "   j: k",
      "message: a, b",
      "  -",
      "    - l",
      "      m: n",
      "url: http://o:p/q",
      "k:",
      "  k2: \"v\"",
      "- ",
      "z: [1, 2]",
      "  y: [3]",
      "w:  ~",
  };
  std::mt19937 random(12345);
  int taken = 0;
  for (int round = 0; round < 4000; ++round) {
    std::string text;
    int count = 1 + static_cast<int>(random() % 7);
    for (int i = 0; i < count; ++i) text += pieces[random() % pieces.size()] + "\n";
    SCOPED_TRACE(text);
    if (agrees(text)) ++taken;
    if (HasFailure()) break;
  }
  EXPECT_GT(taken, 100);  // the quick reader does take a good share of them
}

}  // namespace
}  // namespace velum
