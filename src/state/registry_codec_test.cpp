#include "state/registry_codec.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>

namespace velum {
namespace {

using Registry = std::map<std::string, std::string>;

TEST(EncodeRegistry, WritesOneLinePerEntryInNaturalOrder) {
  Registry r = {{"profile10.x", "a"}, {"profile2.x", "b"}, {"Zeta.a", "c"}, {"alpha.b", "d"},
                {"ab.c", "e"},        {"a-b.c", "f"},      {"p", "g"},      {"p.x", "h"},
                {"x007.a", "i"},      {"x7.a", "j"}};
  EXPECT_EQ(EncodeRegistry(r),
            "Zeta.a: c\n"
            "a-b.c: f\n"
            "ab.c: e\n"
            "alpha.b: d\n"
            "p: g\n"
            "p.x: h\n"
            "profile2.x: b\n"
            "profile10.x: a\n"
            "x7.a: j\n"
            "x007.a: i\n");
  EXPECT_EQ(DecodeRegistry(EncodeRegistry(r)), r);
  EXPECT_EQ(EncodeRegistry({}), "{}\n");
}

TEST(EncodeRegistry, QuotesOnlyWhereYamlNeedsIt) {
  struct Case {
    std::string value, written;
  } cases[] = {
      {"blue", "blue"},
      {"owner/repo", "owner/repo"},
      {"https://github.com/owner/repo", "https://github.com/owner/repo"},
      {"https://example.com/theme.zip?x=1#top", "https://example.com/theme.zip?x=1#top"},
      {"dark theme", "dark theme"},
      {"café ünïcode 😀", "café ünïcode 😀"},
      {"91.0.2", "91.0.2"},
      {"-x", "-x"},
      {"2048", "\"2048\""},
      {"-12", "\"-12\""},
      {"1.5", "\"1.5\""},
      {"1e3", "\"1e3\""},
      {"0x1F", "\"0x1F\""},
      {"1_000", "\"1_000\""},
      {"1:20", "\"1:20\""},
      {"2001-12-14", "\"2001-12-14\""},
      {"true", "\"true\""},
      {"yes", "\"yes\""},
      {"Off", "\"Off\""},
      {"null", "\"null\""},
      {"~", "\"~\""},
      {"", "\"\""},
      {".inf", "\".inf\""},
      {"<<", "\"<<\""},
      {"a: b", "'a: b'"},
      {"it's: x", "'it''s: x'"},
      {"#tag", "'#tag'"},
      {"x #y", "'x #y'"},
      {"- x", "'- x'"},
      {"*star", "'*star'"},
      {"trailing:", "'trailing:'"},
      {" lead", "' lead'"},
      {"---", "'---'"},
      {"tab\there", "\"tab\\there\""},
      {"line\nbreak", "\"line\\nbreak\""},
      {"bell\x07 \"q\" \\", "\"bell\\a \\\"q\\\" \\\\\""},
  };
  for (const Case& c : cases) {
    Registry r = {{"abcd1234.default", c.value}};
    EXPECT_EQ(EncodeRegistry(r), "abcd1234.default: " + c.written + "\n") << c.value;
    EXPECT_EQ(DecodeRegistry(EncodeRegistry(r)), r) << c.value;
  }
  Registry keys = {{"2048", "x"}, {"a: b", "y"}};  // y is a truth value
  EXPECT_EQ(EncodeRegistry(keys), "\"2048\": x\n'a: b': \"y\"\n");
  EXPECT_EQ(DecodeRegistry(EncodeRegistry(keys)), keys);
}

// "word01 word02 ..." (six letters each).
std::string words(int from, int to) {
  std::string out;
  for (int i = from; i <= to; ++i) {
    if (!out.empty()) out += ' ';
    out += std::string("word") + (i < 10 ? "0" : "") + std::to_string(i);
  }
  return out;
}

TEST(EncodeRegistry, FoldsLongValuesAtEightyColumns) {
  // "abcd1234.default: " plus ten six-letter words passes column 80.
  Registry r = {{"abcd1234.default", words(1, 30)}};
  EXPECT_EQ(EncodeRegistry(r), "abcd1234.default: " + words(1, 10) + "\n  " + words(11, 22) +
                                   "\n  " + words(23, 30) + "\n");
  EXPECT_EQ(DecodeRegistry(EncodeRegistry(r)), r);

  // Quoted values fold too, and still read back unchanged.
  for (std::string value : {"a: " + words(1, 30), "tab\t" + words(1, 15) + "  " + words(16, 40),
                            words(1, 11) + "   " + words(12, 20) + ": x"}) {
    Registry q = {{"abcd1234.default", value}};
    std::string text = EncodeRegistry(q);
    EXPECT_NE(text.find("\n  "), std::string::npos) << text;
    EXPECT_EQ(DecodeRegistry(text), q) << text;
  }
}

TEST(EncodeRegistry, VeryLongKeysUseTheExplicitForm) {
  std::string key = std::string(129, 'a') + ".default";
  Registry r = {{key, "blue"}};
  EXPECT_EQ(EncodeRegistry(r), "? " + key + "\n: blue\n");
  EXPECT_EQ(DecodeRegistry(EncodeRegistry(r)), r);
}

TEST(EncodeRegistry, RandomTextsReadBackUnchanged) {
  const std::vector<std::string> pieces = {
      "a",    "Z",     "0",      "7",      " ",      "  ",     ":",
      ": ",   "#",     " #",     "-",      "'",      "\"",     "\\",
      "\t",   "\n",    "é",      "😀",      ".",      ",",      "[",
      "}",    "?",     "&",      "*",      "!",      "|",      ">",
      "%",    "@",     "`",      "~",      "true",   "null",   "\r",
      "\x01", "word ", "\u0085", "\u2028", "\uFEFF", "\u00A0", "\u00E9t\u00E9"};
  std::mt19937 rng(7);
  for (int round = 0; round < 2000; ++round) {
    std::string key, value;
    int n = static_cast<int>(rng() % 40);
    for (int i = 0; i < n; ++i) value += pieces[rng() % pieces.size()];
    for (int i = 0; i < 5; ++i) key += pieces[rng() % pieces.size()];
    Registry r = {{key, value}, {"abcd1234.default", value + value}};
    std::string text = EncodeRegistry(r);
    ASSERT_EQ(DecodeRegistry(text), r) << text;
  }
}

TEST(DecodeRegistry, KeepsWhatCanBeRead) {
  struct Case {
    std::string text;
    Registry want;
  } cases[] = {
      {"", {}},
      {"a: [b", {}},
      {"- a\n- b\n", {}},
      {"just text", {}},
      {"a: b\nc: [1, 2]\nd:\ne: {f: g}\nh: 2048\n", {{"a", "b"}, {"d", ""}, {"h", "2048"}}},
      {"a: 1\na: 2\n", {{"a", "2"}}},
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeRegistry(c.text), c.want) << c.text;
}

TEST(ParseRegistry, TellsAnUnreadableText) {
  struct Case {
    std::string text;
    std::optional<Registry> want;
  } cases[] = {
      {"", Registry{}},
      {"# nothing yet\n", Registry{}},
      {"a: b\nc: \"d: e\"\n", Registry{{"a", "b"}, {"c", "d: e"}}},
      {"a: it's\nb: 'x''y'\n", Registry{{"a", "it's"}, {"b", "x'y"}}},
      {"a: \"b \\\" c\"\n", Registry{{"a", "b \" c"}}},
      {"a: b\nthis is: [not closed\n", std::nullopt},
      {"a: \"b\n", std::nullopt},
      {"a: 'b\nc: d\n", std::nullopt},
      {"- a\n- b\n", std::nullopt},
      {"just text", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseRegistry(c.text), c.want) << c.text;
}

// A record without a variant stays the one line earlier versions read; one
// with a variant is a mapping below the profile's name. Both read back, and
// the one-line records of an earlier file read as records without a variant.
TEST(EncodeRecords, OneLineWithoutAVariantAMappingWithOne) {
  ThemeRecords r = {{"abcd1234.default", {.theme = "lepton", .variant = "photon"}},
                    {"efgh5678.work", {.theme = "owner/dusk"}},
                    {"x", {.theme = "a: b", .variant = "2048"}}};
  std::string text = EncodeRecords(r);
  EXPECT_EQ(text,
            "abcd1234.default:\n"
            "  theme: lepton\n"
            "  variant: photon\n"
            "efgh5678.work: owner/dusk\n"
            "x:\n"
            "  theme: 'a: b'\n"
            "  variant: \"2048\"\n");
  EXPECT_EQ(DecodeRecords(text), r);
  EXPECT_EQ(ParseRecords(text), r);
  EXPECT_EQ(
      DecodeRegistry(text),
      (Registry{{"abcd1234.default", "lepton"}, {"efgh5678.work", "owner/dusk"}, {"x", "a: b"}}));
  EXPECT_EQ(DecodeRecords("abcd1234.default: lepton\n"),
            (ThemeRecords{{"abcd1234.default", {.theme = "lepton"}}}));
  // A mapping without a theme is no record.
  EXPECT_EQ(DecodeRecords("a:\n  variant: x\nb: {theme: t}\n"),
            (ThemeRecords{{"b", {.theme = "t"}}}));
}

TEST(ParseRegistry, ReadsWhatTheWriterWrites) {
  Registry r = {{"abcd1234.default", "a \"quoted\" 'name'"}, {"b", "2048"}, {"c", "x: y"}};
  EXPECT_EQ(ParseRegistry(EncodeRegistry(r)), r);
}

TEST(DecodeRecords, TheSimpleFormReadsAsTheGeneralParserReadsIt) {
  std::vector<std::string> texts = {
      "/p/a.default: simplefox\n/p/b.default: lepton\n",
      "/p/a.default:\n  theme: lepton\n  variant: dark\n/p/b.default: x\n",
      "/p/a.default:\n  variant: dark\n",
      "/p/a.default:\n/p/b.default: x\n",
      "/p/a.default: x\n/p/a.default: y\n",
      "/p/a.default: " + words(1, 30) + "\n",
      "/p/a.default:\n  theme: " + words(1, 30) + "\n",
      "/p/a.default: null\n/p/b.default: true\n/p/c.default: 12\n",
      "/p/a.default: \"2026-12-18T13:15:30Z\"\n",
      "? " + std::string(129, 'a') + "\n: blue\n",
      std::string(129, 'a') + ": blue\n",
      "a: b # c\n",
      "a: https://github.com/o/r\nb: x:y z\n",
      "a: b:\n",
      "a: b: c\n",
      "a: b:c:\n",
      "a:b: c\n",
      "a: b :c\n",
      "- a\n",
      "",
  };
  std::mt19937 rng(11);
  const std::vector<std::string> pieces = {"a", "0", " ",    ":",  "-",  ".", "/", "\"",
                                           "#", "~", "null", "\n", "\t", "é", "_", "+"};
  for (int round = 0; round < 500; ++round) {
    std::string key, value;
    for (int i = 0; i < 6; ++i) key += pieces[rng() % pieces.size()];
    for (int i = 0; i < static_cast<int>(rng() % 12); ++i) value += pieces[rng() % pieces.size()];
    texts.push_back(
        EncodeRecords({{key, {.theme = value}}, {"/p/x", {.theme = "t", .variant = value}}}));
    texts.push_back(key + ": " + value + "\n");
  }
  for (const std::string& text : texts) {
    EXPECT_EQ(DecodeRecords(text), DecodeRecordsGeneral(text)) << text;
  }
}

}  // namespace
}  // namespace velum
