#include "fetch/ref_listing.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/git_server.h"
#include "support/testing.h"

namespace velum {
namespace {

using namespace velum::testing;

std::string pkt(const std::string& payload) {
  char length[5];
  std::snprintf(length, sizeof length, "%04x", static_cast<unsigned>(payload.size() + 4));
  return length + payload;
}

const std::string kA(40, 'a'), kB(40, 'b'), kC(40, 'c');

TEST(RefListing, FromAnAdvertisement) {
  std::string body = pkt("# service=git-upload-pack\n") + "0000" +
                     pkt(kA + " HEAD" + std::string(1, '\0') + "multi_ack symref=HEAD:refs/heads/main\n") +
                     pkt(kA + " refs/heads/main\n") + pkt(kB + " refs/heads/dev\n") +
                     pkt(kC + " refs/tags/v1\n") + pkt(kB + " refs/tags/v1^{}\n") + "0000";
  ASSERT_TRUE(IsUploadPackAdvertisement(body));
  auto listing = ListingFromAdvertisement(body);
  ASSERT_TRUE(listing.ok()) << listing.error().text();
  EXPECT_EQ(*listing, kA + "\tHEAD\n" + kA + "\trefs/heads/main\n" + kB + "\trefs/heads/dev\n" +
                          kC + "\trefs/tags/v1\n" + kB + "\trefs/tags/v1^{}\n");
  const std::pair<std::string, std::optional<std::string>> lookups[] = {
      {"HEAD", kA}, {"main", kA}, {"dev", kB}, {"refs/heads/dev", kB},
      {"v1", kB},  // the commit an annotated tag points to
      {"nope", std::nullopt},
  };
  for (const auto& [ref, commit] : lookups) {
    EXPECT_EQ(CommitInListing(*listing, ref), commit) << ref;
  }

  // A name with a line end in it would forge a line of the listing.
  auto forged = ListingFromAdvertisement(pkt("# service=git-upload-pack\n") + "0000" +
                                         pkt(kA + " refs/heads/x\n" + kC + "\tHEAD\n") +
                                         pkt(kB + " refs/heads/ok\n") + "0000");
  ASSERT_TRUE(forged.ok());
  EXPECT_EQ(*forged, kB + "\trefs/heads/ok\n");

  // A repository without references advertises a placeholder.
  auto empty = ListingFromAdvertisement(pkt("# service=git-upload-pack\n") + "0000" +
                                        pkt(std::string(40, '0') + " capabilities^{}" +
                                            std::string(1, '\0') + "agent=x\n") +
                                        "0000");
  ASSERT_TRUE(empty.ok());
  EXPECT_EQ(*empty, "");
}

TEST(RefListing, WhatIsNotAnAdvertisement) {
  for (std::string body : {std::string("<html>not found</html>"), std::string(""),
                           pkt("# service=git-receive-pack\n") + "0000",
                           pkt("# service=git-upload-pack\n") + "00",
                           pkt("# service=git-upload-pack\n") + "0000" + "zzzz"}) {
    EXPECT_FALSE(ListingFromAdvertisement(body).ok()) << body;
  }
  EXPECT_FALSE(IsUploadPackAdvertisement("<html>"));
}

// The listing made from a real repository's advertisement is, byte for byte,
// what git ls-remote lists: a cached theme is seen unchanged whichever way
// its remote was listed.
TEST(RefListing, SameAsGitLsRemote) {
  GitServer server;
  ASSERT_TRUE(server.running());
  server.Commit("o/t", {{"a", "1"}});
  server.Commit("o/t", {{"a", "2"}}, "dev");
  server.Tag("o/t", "v1");
  std::string repo = server.root() + "/o/t";
  ASSERT_EQ(RunShell("git -C '" + repo + "' tag -a -m annotated v2 main").status, 0);
  RunResult advertised = RunShell("git upload-pack --advertise-refs '" + repo + "'");
  ASSERT_EQ(advertised.status, 0);
  RunResult listed = RunShell("git -c protocol.version=0 ls-remote '" + repo + "'");
  ASSERT_EQ(listed.status, 0);
  auto listing =
      ListingFromAdvertisement(pkt("# service=git-upload-pack\n") + "0000" + advertised.out);
  ASSERT_TRUE(listing.ok()) << listing.error().text();
  EXPECT_EQ(*listing, listed.out);
  EXPECT_THAT(*listing, ::testing::HasSubstr("refs/tags/v2^{}"));
}

}  // namespace
}  // namespace velum
