#include "state/registry.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <random>

#include "state/dirs.h"
#include "state/natural_order.h"
#include "support/testing.h"

namespace velum {
namespace {

using testing::ReadTextFile;
using testing::ScopedEnv;
using testing::TempDir;
using testing::WriteTextFile;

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

TEST(NaturalLess, ComparesDigitRunsByValue) {
  struct Case {
    std::string a, b;
    bool less;
  } cases[] = {
      {"a2", "a10", true},   {"a10", "a2", false},   {"a", "ab", true},    {"ab", "a", false},
      {"a-", "aa", true},    {"Z", "a", true},       {"a", "a", false},    {"é", "z", false},
      {"a1b", "a01b", true}, {"x100", "x102", true}, {"a.b", "a_b", true},
  };
  for (const Case& c : cases) EXPECT_EQ(NaturalLess(c.a, c.b), c.less) << c.a << " " << c.b;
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

TEST(ParseRegistry, ReadsWhatTheWriterWrites) {
  Registry r = {{"abcd1234.default", "a \"quoted\" 'name'"}, {"b", "2048"}, {"c", "x: y"}};
  EXPECT_EQ(ParseRegistry(EncodeRegistry(r)), r);
}

class RegistryFile : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(ConfigDir());
    oldMask_ = umask(022);
  }
  void TearDown() override { umask(oldMask_); }
  std::string file() const { return ConfigDir({"currently.yaml"}); }

  TempDir home_;
  ScopedEnv env_{"HOME", home_.path()};
  mode_t oldMask_ = 0;
};

TEST_F(RegistryFile, ReadingCreatesAnEmptyFile) {
  Result<Registry> r = CurrentThemeByProfile();
  ASSERT_TRUE(r.ok()) << r.error().text();
  EXPECT_TRUE(r->empty());
  struct stat st {};
  ASSERT_EQ(stat(file().c_str(), &st), 0);
  EXPECT_EQ(st.st_size, 0);
  EXPECT_EQ(st.st_mode & 0777, 0755u);
}

TEST_F(RegistryFile, RecordingAddsAndReplacesEntries) {
  ASSERT_TRUE(RegisterCurrentTheme("abcd1234.default", "blue").ok());
  EXPECT_EQ(ReadTextFile(file()), "abcd1234.default: blue\n");
  struct stat st {};
  ASSERT_EQ(stat(file().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0755u);

  ASSERT_TRUE(RegisterCurrentTheme("abcd1234.default", "blue-dark").ok());
  ASSERT_TRUE(RegisterCurrentTheme("efgh5678.work", "https://example.com/t.zip").ok());
  ASSERT_TRUE(RegisterCurrentTheme("zzzz0000.x", "2048").ok());
  EXPECT_EQ(ReadTextFile(file()),
            "abcd1234.default: blue-dark\n"
            "efgh5678.work: https://example.com/t.zip\n"
            "zzzz0000.x: \"2048\"\n");
  Result<Registry> r = CurrentThemeByProfile();
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(*r, (Registry{{"abcd1234.default", "blue-dark"},
                          {"efgh5678.work", "https://example.com/t.zip"},
                          {"zzzz0000.x", "2048"}}));
}

TEST_F(RegistryFile, AMalformedFileIsReplaced) {
  WriteTextFile(file(), "a: [b\n");
  Result<Registry> r = CurrentThemeByProfile();
  ASSERT_TRUE(r.ok());
  EXPECT_TRUE(r->empty());
  ASSERT_TRUE(RegisterCurrentTheme("abcd1234.default", "owner/repo").ok());
  EXPECT_EQ(ReadTextFile(file()), "abcd1234.default: owner/repo\n");
}

TEST_F(RegistryFile, AnUnreadableFileIsKeptAside) {
  WriteTextFile(file(), "a: b\nc: [d\n");
  WriteTextFile(file() + ".unreadable", "earlier");
  ASSERT_TRUE(RegisterCurrentTheme("abcd1234.default", "owner/repo").ok());
  EXPECT_EQ(ReadTextFile(file()), "abcd1234.default: owner/repo\n");
  EXPECT_EQ(ReadTextFile(file() + ".unreadable"), "earlier");
  EXPECT_EQ(ReadTextFile(file() + ".unreadable.1"), "a: b\nc: [d\n");
}

TEST_F(RegistryFile, ForgettingTheLastEntryLeavesAnEmptyFile) {
  ASSERT_TRUE(RegisterCurrentTheme("abcd1234.default", "blue").ok());
  ASSERT_TRUE(RegisterCurrentTheme("efgh5678.work", "red").ok());
  ASSERT_TRUE(ForgetCurrentTheme("abcd1234.default").ok());
  EXPECT_EQ(ReadTextFile(file()), "efgh5678.work: red\n");
  ASSERT_TRUE(ForgetCurrentTheme("nobody.x").ok());
  ASSERT_TRUE(ForgetCurrentTheme("efgh5678.work").ok());
  EXPECT_EQ(ReadTextFile(file()), "");
}

TEST_F(RegistryFile, ASymbolicLinkStaysALink) {
  std::string target = home_ / "dotfiles/currently.yaml";
  WriteTextFile(target, "abcd1234.default: blue\n");
  std::filesystem::create_symlink(target, file());
  ASSERT_TRUE(RegisterCurrentTheme("efgh5678.work", "red").ok());
  EXPECT_TRUE(std::filesystem::is_symlink(file()));
  EXPECT_EQ(ReadTextFile(target), "abcd1234.default: blue\nefgh5678.work: red\n");
}

TEST_F(RegistryFile, ReportsFailures) {
  std::filesystem::create_directory(file());
  Result<Registry> r = CurrentThemeByProfile();
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().text(),
            "while reading current themes list: read " + file() + ": is a directory");
  Status st = RegisterCurrentTheme("abcd1234.default", "blue");
  ASSERT_FALSE(st.ok());
  EXPECT_EQ(st.error().text(), r.error().text());

  std::filesystem::remove(file());
  std::filesystem::remove_all(ConfigDir());
  r = CurrentThemeByProfile();
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().text(), "while creating current themes list file: open " + file() +
                                  ": no such file or directory");
}

TEST_F(RegistryFile, ParallelRecordingsKeepEveryEntry) {
  constexpr int kRuns = 20;
  std::vector<pid_t> children;
  for (int i = 0; i < kRuns; ++i) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      Status st = RegisterCurrentTheme(Sprintf("profile%d.default", i), Sprintf("theme-%d", i));
      _exit(st.ok() ? 0 : 1);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  Result<Registry> r = CurrentThemeByProfile();
  ASSERT_TRUE(r.ok());
  ASSERT_EQ(r->size(), static_cast<size_t>(kRuns));
  for (int i = 0; i < kRuns; ++i) {
    EXPECT_EQ((*r)[Sprintf("profile%d.default", i)], Sprintf("theme-%d", i));
  }
}

}  // namespace
}  // namespace velum
