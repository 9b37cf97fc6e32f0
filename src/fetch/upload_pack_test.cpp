#include "fetch/upload_pack.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "fetch/pkt_line.h"
#include "support/http_server.h"
#include "support/testing.h"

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

// The commit and its trees from a server, which filters out the files or
// sends them too; through a redirect; and a commit the server lacks.
TEST(UploadPack, FromAServer) {
  using namespace velum::testing;
  TempDir repo;
  RunResult made = RunShell(
      "set -e; git init -q -b main . && git config user.email t@e && git config user.name t\n"
      "mkdir -p a/b && echo x > a/b/c && echo y > d && git add -A && git commit -q -m c\n"
      "git rev-parse HEAD",
      repo.path());
  ASSERT_EQ(made.status, 0) << made.err;
  std::string commit = made.out.substr(0, 40);
  for (bool filters : {true, false}) {
    HttpServer server;
    server.OfferFilters(filters);
    server.ServeGitRepository("/o/r", repo.path());
    auto objects = FetchCommitTrees(server.Url("/o/r"), commit);
    ASSERT_TRUE(objects.ok()) << objects.error().text();
    // The commit and three trees (the root, a, a/b); the two files too without filters.
    EXPECT_EQ(objects->size(), filters ? 4u : 6u);
    EXPECT_EQ(objects->at(commit).type, GitObjectType::Commit);
    EXPECT_EQ(server.Requests(),
              (std::vector<std::string>{"GET /o/r/info/refs?service=git-upload-pack",
                                        "POST /o/r/git-upload-pack"}));
  }

  HttpServer server;
  server.ServeGitRepository("/o/r", repo.path());
  server.Redirect("/moved/info/refs?service=git-upload-pack",
                  "/o/r/info/refs?service=git-upload-pack", 301);
  server.Redirect("/moved/git-upload-pack", "/o/r/git-upload-pack", 307);
  auto moved = FetchCommitTrees(server.Url("/moved"), commit);
  ASSERT_TRUE(moved.ok()) << moved.error().text();
  EXPECT_EQ(moved->size(), 4u);

  auto lacking = FetchCommitTrees(server.Url("/o/r"), std::string(40, 'e'));
  ASSERT_FALSE(lacking.ok());
  EXPECT_THAT(lacking.error().text(),
              ::testing::HasSubstr("the server answers: upload-pack: not our ref " +
                                   std::string(40, 'e')));
  auto none = FetchCommitTrees(server.Url("/nothing"), commit);
  ASSERT_FALSE(none.ok());
  EXPECT_THAT(none.error().text(), ::testing::HasSubstr("no Git repository answers at"));
}

}  // namespace
}  // namespace velum
