// The terminal Markdown renderer: golden renderings in both styles, the
// visible layout of each construct, and the width limit.
#include "console/markdown.h"

#include <gtest/gtest.h>

#include <regex>

#include "base/text.h"
#include "support/golden.h"
#include "support/testing.h"

namespace velum {
namespace {

using namespace velum::testing;

// The text without its SGR sequences.
std::string Visible(const std::string& s) {
  static const std::regex sgr("\x1b\\[[0-9;]*m");
  return std::regex_replace(s, sgr, "");
}

std::string Render(const std::string& markdown, const std::string& style = "dark") {
  auto r = RenderMarkdown(markdown, style);
  EXPECT_TRUE(r.ok()) << r.error().text();
  return r.ok() ? *r : "";
}

TEST(RenderMarkdown, GoldenSample) {
  std::string sample = ReadTextFile(SourceDir() + "/src/console/testdata/markdown_sample.md");
  ASSERT_FALSE(sample.empty());
  std::string dark = Render(sample, "dark");
  std::string light = Render(sample, "light");
  ExpectGolden("src/console/testdata/markdown_sample.dark.golden", dark);
  ExpectGolden("src/console/testdata/markdown_sample.light.golden", light);
  // The styles differ in colour only.
  EXPECT_NE(dark, light);
  EXPECT_EQ(Visible(dark), Visible(light));
}

TEST(RenderMarkdown, UnknownStyleIsAnError) {
  for (const char* style : {"", "Dark", "notty", "pink"}) {
    auto r = RenderMarkdown("hello", style);
    ASSERT_FALSE(r.ok()) << style;
    EXPECT_EQ(r.error().text(), Sprintf("unknown Markdown style %q", style));
  }
}

TEST(RenderMarkdown, NothingVisibleRendersEmpty) {
  for (const char* markdown : {"", "   \n\n", "<!-- a comment -->", "<div>\n</div>"}) {
    EXPECT_EQ(Render(markdown), "") << markdown;
  }
}

// What each construct looks like, colours aside. Every line has the left
// margin of two columns.
TEST(RenderMarkdown, Layout) {
  struct {
    const char* name;
    std::string markdown;
    std::string visible;
  } cases[] = {
      {"inline styles keep their text", "A *b* **c** ~~d~~ `e`", "\n  A b c d e\n"},
      {"links show their address once",
       "[docs](https://example.org/docs) and <https://example.org> and www.example.com and "
       "[top](#top)",
       "\n  docs https://example.org/docs and https://example.org and www.example.com and\n"
       "  top\n"},
      {"task lists", "- [x] done\n- [ ] open\n\n1. [ ] first",
       "\n  [✓] done\n  [ ] open\n\n  1. [ ] first\n"},
      {"nested lists", "- a\n  - b\n    - c\n      - d",
       "\n  • a\n    ◦ b\n      ▪ c\n        • d\n"},
      {"numbers are right-aligned", "9. nine\n10. ten\n11. eleven",
       "\n   9. nine\n  10. ten\n  11. eleven\n"},
      {"loose lists keep their blank lines", "- one\n\n- two\n\n  para",
       "\n  • one\n\n  • two\n\n    para\n"},
      {"tables align their columns",
       "| L | C | R |\n|:--|:-:|--:|\n| a | b | c |\n| long cell | x | 12345 |",
       "\n  L         │ C │     R\n  ──────────┼───┼──────\n  a         │ b │     c\n"
       "  long cell │ x │ 12345\n"},
      {"definitions", "Term\n: the definition\n\nOther term\n\n: its definition",
       "\n  Term\n      the definition\n\n  Other term\n      its definition\n"},
      {"definitions among text", "Intro\nTerm\n: one\n: two\nmore of two",
       "\n  Intro\n  Term\n      one\n      two more of two\n"},
      {"block quotes", "> quoted\n>\n> > nested", "\n  │ quoted\n  │\n  │ │ nested\n"},
      {"code blocks keep their spaces", "```\n\tx\n  y\n\nz\n```",
       "\n        x\n      y\n  \n    z\n"},
      {"html tags and comments vanish",
       "<p align=\"center\">\n  <img src=\"a.png\">\n  Hello <b>there</b>\n</p>\n\n"
       "<!-- hidden -->\n\nline one<br>line two\\\nline three",
       "\n  Hello there\n\n  line one\n  line two\n  line three\n"},
      {"headings", "# Title\n\n## Sub `code`\n\n###### Six",
       "\n   Title \n\n  ## Sub code\n\n  ###### Six\n"},
      {"images", "![shot](https://e.org/s.png) [![badge](https://img/b.svg)](https://ci/x)",
       "\n  shot https://e.org/s.png badge https://ci/x\n"},
      {"thematic breaks span the width", "***",
       "\n  " + std::string() +
           [] {
             std::string rule;
             for (int i = 0; i < 78; ++i) rule += "─";
             return rule;
           }() +
           "\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Visible(Render(c.markdown)), c.visible) << c.name;
  }
}

// Words wrap at 80 columns counted on the screen: wide characters take two,
// combining marks none, and a word longer than a line is cut.
TEST(RenderMarkdown, WrapsAtEightyColumns) {
  std::string combining;  // "é" written as e and a combining acute accent
  for (int i = 0; i < 30; ++i)
    combining +=
        "e\xcc\x81"
        "e\xcc\x81 ";
  std::string wide;
  for (int i = 0; i < 50; ++i) wide += "日本";
  std::string longWord = "https://example.org/" + std::string(150, 'x');
  std::string quoteInList = "- > " + std::string(40, 'a') + " " + std::string(40, 'b');
  std::string table = "| a | b |\n|---|---|\n| " + std::string(60, 'x') + " | " +
                      std::string(10, 'y') + " " + std::string(30, 'z') + " |";

  struct {
    const char* name;
    std::string markdown;
    size_t lines;  // non-empty lines expected
  } cases[] = {
      {"combining marks count zero", combining, 2},  // 30 words of 2 columns + spaces: 89
      {"wide characters count two", wide, 3},        // 200 columns, 78 per line
      {"long words are cut", longWord, 3},           // 170 columns
      {"prefixes count", quoteInList, 2},
      {"tables narrow their columns", table, 4},  // header, rule, two wrapped lines
  };
  for (const auto& c : cases) {
    std::string out = Render(c.markdown);
    size_t nonEmpty = 0;
    for (const std::string& line : Split(out, "\n")) {
      EXPECT_LE(DisplayWidth(line), kMarkdownWidth) << c.name << ": " << Visible(line);
      if (!line.empty()) ++nonEmpty;
    }
    EXPECT_EQ(nonEmpty, c.lines) << c.name << ":\n" << Visible(out);
  }
  // Cutting never separates a combining mark from its letter.
  std::string cut = Render(std::string(77, 'a') + "e\xcc\x81" + "e\xcc\x81");
  EXPECT_NE(cut.find("a"
                     "e\xcc\x81"),
            std::string::npos);
  EXPECT_NE(cut.find("  e\xcc\x81"), std::string::npos);
}

// A real-world document: its table is narrowed to fit, its columns stay
// aligned.
TEST(RenderMarkdown, RealWorldReadme) {
  std::string path = SourceDir() + "/../shared/realthemes/README.md";
  if (!PathExists(path)) GTEST_SKIP() << path << " is absent";
  std::string out = Visible(Render(ReadTextFile(path)));
  std::vector<size_t> barColumns;
  size_t tableLines = 0;
  for (const std::string& line : Split(out, "\n")) {
    EXPECT_LE(DisplayWidth(line), kMarkdownWidth) << line;
    size_t bar = line.find("│");
    if (bar == std::string::npos) continue;
    ++tableLines;
    std::vector<size_t> columns;
    for (; bar != std::string::npos; bar = line.find("│", bar + 1)) {
      columns.push_back(DisplayWidth(line.substr(0, bar)));
    }
    if (barColumns.empty()) barColumns = columns;
    EXPECT_EQ(columns, barColumns) << line;
  }
  EXPECT_GT(tableLines, 4u);  // a header and three rows, wrapped
  EXPECT_EQ(barColumns.size(), 3u);
}

// Every line opens with a colour sequence, so that trimming a line (as the
// banner does) keeps its indentation, and closes with a reset.
TEST(RenderMarkdown, LinesAreSelfContained) {
  std::string sample = ReadTextFile(SourceDir() + "/src/console/testdata/markdown_sample.md");
  for (const char* style : {"dark", "light"}) {
    for (const std::string& line : Split(Render(sample, style), "\n")) {
      if (line.empty()) continue;
      EXPECT_EQ(line.rfind("\x1b[0;", 0), 0u) << Visible(line);
      EXPECT_TRUE(line.ends_with("\x1b[0m")) << Visible(line);
    }
  }
}

// A theme's text reaches the terminal with its control characters visible;
// only the renderer's own colour sequences remain.
TEST(RenderMarkdown, ControlCharactersOfTheTextAreMadeVisible) {
  auto out = RenderMarkdown(
      "a \x1b[2J b\x07 [l](https://e.com/\x1b]8) `\x1b[31m`\n\n```\n\x1b[2K\r\n```\n"
      "<i>\xe2\x80\xae</i>\n",
      "dark");
  ASSERT_TRUE(out.ok());
  std::string text = StripAnsi(*out);
  EXPECT_EQ(text.find('\x1b'), std::string::npos) << text;
  EXPECT_EQ(text.find('\x07'), std::string::npos) << text;
  EXPECT_EQ(text.find('\r'), std::string::npos) << text;  // a line ending to Markdown
  EXPECT_EQ(text.find("\xe2\x80\xae"), std::string::npos) << text;
  for (const char* shown :
       {"a \\e[2J b\\x07", "https://e.com/\\e]8", "\\e[31m", "\\e[2K", "<U+202E>"}) {
    EXPECT_NE(text.find(shown), std::string::npos) << shown << " in\n" << text;
  }
}

// Nesting beyond what any text needs is written as plain text, without
// recursion that could overflow the stack.
TEST(RenderMarkdown, DeepNestingIsBounded) {
  for (const std::string& deep : {std::string(50000, '>') + " deep",
                                  std::string(20000, '*') + "deep" + std::string(20000, '*'), [] {
                                    std::string lists;
                                    for (int i = 0; i < 2000; ++i)
                                      lists += std::string(2 * i, ' ') + "- deep\n";
                                    return lists;
                                  }()}) {
    auto out = RenderMarkdown(deep, "dark");
    ASSERT_TRUE(out.ok());
    EXPECT_NE(StripAnsi(*out).find("deep"), std::string::npos);
  }
}

}  // namespace
}  // namespace velum
