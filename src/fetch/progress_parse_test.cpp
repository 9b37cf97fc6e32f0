#include "fetch/progress_parse.h"

#include <gtest/gtest.h>

namespace velum {
namespace {

TEST(GitProgress, ReportsBecomeProgressText) {
  struct {
    std::string output;
    std::string want;  // empty: no report
  } cases[] = {
      {"Receiving objects:  45% (450/1000), 1.20 MiB | 2.40 MiB/s\r",
       "receiving objects 45% · 1.20 MiB · 2.40 MiB/s"},
      {"remote: Counting objects:  12% (3/25)        \r", "counting objects 12%"},
      {"remote: Enumerating objects: 1234, done.\n", "enumerating objects"},
      {"Resolving deltas: 100% (2/2), done.\n", "resolving deltas 100%"},
      {"Receiving objects: 100% (3/3), 512 bytes | 512.00 KiB/s, done.\n",
       "receiving objects 100% · 512 bytes · 512.00 KiB/s"},
      {"Cloning into 'x'...\n", ""},
      {"Receiving objects:  45% (450/1000)", ""},  // not finished yet
  };
  for (const auto& c : cases) {
    GitProgressReader reader;
    auto p = ReadGitProgress(reader, c.output);
    EXPECT_EQ(p ? ProgressText(*p) : "", c.want) << c.output;
  }
}

TEST(GitProgress, PiecesAndTheLatestReport) {
  GitProgressReader reader;
  EXPECT_FALSE(ReadGitProgress(reader, "Receiving objects:  1"));
  auto p = ReadGitProgress(reader, "0% (1/10)\rReceiving objects:  20% (2/10)\rReceiv");
  ASSERT_TRUE(p);
  EXPECT_EQ(p->percent, 20);
}

TEST(GitProgress, ErrorsLoseTheReports) {
  EXPECT_EQ(WithoutGitProgress("Cloning into 'x'...\nReceiving objects:  50% (1/2)\rReceiving "
                               "objects: 100% (2/2), done.\nfatal: bad\n"),
            "Cloning into 'x'...\nfatal: bad\n");
}

TEST(ByteCount, ForPeople) {
  EXPECT_EQ(ByteCountText(512), "512 bytes");
  EXPECT_EQ(ByteCountText(1536), "1.5 KiB");
  EXPECT_EQ(ByteCountText(5 * 1024 * 1024), "5.0 MiB");
}

}  // namespace
}  // namespace velum
