#include "fetch/pkt_line.h"

#include <gtest/gtest.h>

namespace velum {
namespace {

TEST(PktLine, Frames) {
  EXPECT_EQ(PktLine("done\n"), "0009done\n");
  EXPECT_EQ(PktLine(""), "0004");
  EXPECT_EQ(PktLine(std::string(65516, 'x')).substr(0, 4), "fff0");
}

TEST(PktLine, ReadsAStream) {
  const std::string stream = std::string("0009done\n000000010002") + "000aAB" + '\0' + "CD\n";
  PktReader reader{stream};
  std::vector<std::pair<PktKind, std::string>> seen;
  while (true) {
    auto pkt = NextPkt(reader);
    ASSERT_TRUE(pkt.ok()) << pkt.error().text();
    if (!*pkt) break;
    seen.emplace_back((*pkt)->kind, std::string((*pkt)->payload));
  }
  std::vector<std::pair<PktKind, std::string>> expected = {
      {PktKind::Data, "done\n"},
      {PktKind::Flush, ""},
      {PktKind::Delimiter, ""},
      {PktKind::ResponseEnd, ""},
      {PktKind::Data, std::string("AB") + '\0' + "CD\n"},
  };
  EXPECT_EQ(seen, expected);
}

TEST(PktLine, DamagedStreams) {
  struct {
    std::string input, error;
  } cases[] = {
      {"00", "a pkt-line is cut short: \"00\""},
      {"zz09done", "not a pkt-line length: \"zz09\""},
      {"0003", "not a pkt-line length: \"0003\""},
      {"0010done", "a pkt-line of 16 bytes is cut short at 8"},
      {"ffff", "a pkt-line of 65535 bytes is cut short at 4"},
  };
  for (const auto& c : cases) {
    PktReader reader{c.input};
    auto pkt = NextPkt(reader);
    ASSERT_FALSE(pkt.ok()) << c.input;
    EXPECT_EQ(pkt.error().text(), c.error) << c.input;
  }
}

}  // namespace
}  // namespace velum
