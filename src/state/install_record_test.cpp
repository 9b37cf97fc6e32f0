#include "state/install_record.h"

#include <gtest/gtest.h>

#include "support/testing.h"

namespace velum {
namespace {

TEST(InstallRecord, WrittenAndReadBack) {
  testing::TempDir home;
  testing::ScopedEnv env("HOME", home.path());
  InstallRecord r{
      .theme = "lepton",
      .variant = "photon",
      .installedAt = "2026-12-15T13:20:00Z",
      .address = "https://github.com/black7375/Firefox-UI-Fix",
      .branch = "photon-style",
      .commit = "0123456789abcdef0123456789abcdef01234567",
      .firefox = "89+",
      .files = {{"chrome/userChrome.css", "cbf29ce484222325"},
                {"chrome/a: b.css", "af63dc4c8601ec8c"},
                {"user.js", "85944171f73967e8"}},
      .fileStamps = {{"chrome/userChrome.css", "120 1765000000123456789 1765000000123456789"},
                     {"user.js", "33 1765000000000000000 0"}},
      .stampedAt = "1765000003000000000",
      .source = "0123456789abcdef"};
  EXPECT_EQ(DecodeInstallRecord(EncodeInstallRecord(r)), r);
  // A record of an earlier velum, without stamps or source, still reads.
  auto old = DecodeInstallRecord("theme: lepton\nfiles:\n  user.js: 85944171f73967e8\n");
  ASSERT_TRUE(old.has_value());
  EXPECT_TRUE(old->fileStamps.empty());
  EXPECT_TRUE(old->source.empty());
  InstallRecord bare{.theme = "/home/me/theme"};
  EXPECT_EQ(DecodeInstallRecord(EncodeInstallRecord(bare)), bare);
  EXPECT_FALSE(DecodeInstallRecord("- a\n").has_value());
  EXPECT_FALSE(DecodeInstallRecord("files: {}\n").has_value());

  EXPECT_FALSE(ReadInstallRecord("abcd1234.default").has_value());
  ASSERT_TRUE(WriteInstallRecord("abcd1234.default", r).ok());
  EXPECT_EQ(ReadInstallRecord("abcd1234.default"), r);
  EXPECT_EQ(InstallRecordPath("abcd1234.default"),
            home.path() + "/.config/velum/installed/abcd1234.default.yaml");
}

TEST(InstallRecord, TheSimpleFormReadsAsTheGeneralParserReadsIt) {
  InstallRecord many{.theme = "bench", .installedAt = "2026-12-18T13:15:30Z", .stampedAt = "17"};
  for (int i = 0; i < 50; ++i) {
    std::string file = "chrome/css/part-" + std::to_string(i) + ".css";
    many.files[file] = "2399bfb488251aed";
    many.fileStamps[file] = "10809 1797599730329678662 1797599730329678662";
    many.pendingFiles[file] = "large";
  }
  // Texts velum writes (some of them in forms the simple reading leaves to
  // the general parser), and texts written by hand.
  std::vector<std::string> texts = {
      EncodeInstallRecord(many),
      EncodeInstallRecord({.theme = "x y", .variant = "null", .files = {{"a: b", "c"}}}),
      EncodeInstallRecord({.theme = "t", .files = {{"chrome/ü.css", "#1"}, {"-x", "~"}}}),
      EncodeInstallRecord({.theme = "t", .address = "C:\\themes\\x", .pinned = "v1.0"}),
      "theme: lepton\nfiles:\n  user.js: 85944171f73967e8\n",
      "theme: simplefox\naddress: https://github.com/o/r\nfirefox: 89+\n",
      "theme: lepton\nfiles:\ncommit: abc\n",
      "theme: lepton\nfiles: text\nsource: ~\n",
      "theme: lepton\ntheme: other\n",
      "theme: lepton\nfiles:\n  a: 1\n  a: 2\n",
      "theme: lepton\nfiles:\n    a: 1\n",
      "theme: lepton # comment\n",
      "theme: lepton\n\nvariant: dark\n",
      "theme:  two  spaces\n",
      "theme: \"quoted: yes\"\nvariant: \"a\\tb\"\n",
      "theme: lepton\nvariant: null\n",
      "theme: yes\nvariant: 1e5\n",
      "theme:\n  nested: x\nvariant: v\n",
      "variant: v\n",
      "theme: lepton",
      "---\ntheme: lepton\n",
      "- a\n",
      "files: {}\n",
      "",
  };
  for (const std::string& text : texts) {
    EXPECT_EQ(DecodeInstallRecord(text), DecodeInstallRecordGeneral(text)) << text;
  }
  EXPECT_EQ(DecodeInstallRecord(EncodeInstallRecord(many)), many);
}

}  // namespace
}  // namespace velum
