#include "fetch/upload_pack.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "fetch/pkt_line.h"

namespace velum {
namespace {

const std::string kA(40, 'a');

// A side-band packet on the channel.
std::string band(char channel, const std::string& data) {
  return PktLine(std::string(1, channel) + data);
}

TEST(UploadPack, Capabilities) {
  std::string body = PktLine("# service=git-upload-pack\n") + "0000" +
                     PktLine(kA + " HEAD" + '\0' + "multi_ack side-band-64k filter symref=HEAD:refs/heads/main\n") +
                     PktLine(kA + " refs/heads/main\n") + "0000";
  auto caps = AdvertisedCapabilities(body);
  ASSERT_TRUE(caps.ok()) << caps.error().text();
  EXPECT_EQ(*caps, (std::vector<std::string>{"multi_ack", "side-band-64k", "filter",
                                              "symref=HEAD:refs/heads/main"}));
  EXPECT_FALSE(AdvertisedCapabilities(PktLine(kA + " HEAD\n")).ok());
  EXPECT_FALSE(AdvertisedCapabilities("0000").ok());
}

TEST(UploadPack, Request) {
  EXPECT_EQ(UploadPackRequest(kA, true),
            "005dwant " + kA + " ofs-delta side-band-64k no-progress filter\n"
            "000ddeepen 1\n"
            "0015filter blob:none\n"
            "0000"
            "0009done\n");
  EXPECT_EQ(UploadPackRequest(kA, false),
            "0056want " + kA + " ofs-delta side-band-64k no-progress\n"
            "000ddeepen 1\n"
            "0000"
            "0009done\n");
}

TEST(UploadPack, Answers) {
  struct {
    std::string name, body;
    std::string pack;   // when it succeeds
    std::string error;  // else
  } cases[] = {
      {"shallow, NAK, pack in pieces, progress between",
       PktLine("shallow " + kA + "\n") + "0000" + PktLine("NAK\n") + band('\1', "PACK") +
           band('\2', "Counting objects\r") + band('\1', "rest") + "0000",
       "PACKrest", ""},
      {"no shallow lines", PktLine("NAK\n") + band('\1', "PACK") + "0000", "PACK", ""},
      {"the server's error", PktLine("ERR upload-pack: not our ref " + kA + "\n"), "",
       "the server answers: upload-pack: not our ref " + kA},
      {"channel 3, with a control character made visible",
       PktLine("NAK\n") + band('\3', "fatal: bad\x1b[31m\n"), "", "the server answers: fatal: bad\\e[31m"},
      {"too much", PktLine("NAK\n") + band('\1', std::string(100, 'x')) + band('\1', "y"), "",
       "the server sent more than 100 bytes"},
      {"no pack", PktLine("NAK\n") + "0000", "", "the server's answer holds no pack"},
      {"not git", "<html>", "", "the server's answer is damaged: not a pkt-line length: \"<htm\""},
      {"cut short", PktLine("NAK\n") + "00ff\1PACK", "",
       "the server's answer is damaged: a pkt-line of 255 bytes is cut short at 9"},
      {"an unexpected line", PktLine("NAK\n") + PktLine("hello\n"), "",
       "the server's answer holds the unexpected line \"hello\\n\""},
  };
  for (const auto& c : cases) {
    auto pack = PackFromUploadPackResponse(c.body, 100);
    if (c.error.empty()) {
      ASSERT_TRUE(pack.ok()) << c.name << ": " << pack.error().text();
      EXPECT_EQ(*pack, c.pack) << c.name;
    } else {
      ASSERT_FALSE(pack.ok()) << c.name;
      EXPECT_EQ(pack.error().text(), c.error) << c.name;
    }
  }
}

}  // namespace
}  // namespace velum
