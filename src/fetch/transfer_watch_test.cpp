#include "fetch/transfer_watch.h"

#include <gtest/gtest.h>

#include "support/testing.h"

namespace velum {
namespace {

TEST(TransferWatch, HostOfAnAddress) {
  struct {
    std::string address, host;
  } cases[] = {
      {"https://github.com/o/r", "github.com"},
      {"git://127.0.0.1:9418/o/r", "127.0.0.1"},
      {"https://user:pw@example.com:8443/x.zip?a=b", "example.com"},
      {"git@github.com:o/r.git", "github.com"},
      {"http://[::1]:80/x", "[::1]"},
      {"/srv/repo", "/srv/repo"},
  };
  for (const auto& c : cases) EXPECT_EQ(HostOf(c.address), c.host) << c.address;
}

TEST(TransferWatch, LimitsFromTheEnvironment) {
  EXPECT_EQ(TransferLimitsFromEnvironment().connect, 30);
  testing::ScopedEnv connect("VELUM_CONNECT_TIMEOUT", "3");
  testing::ScopedEnv stall("VELUM_STALL_TIMEOUT", "nonsense");
  TransferLimits limits = TransferLimitsFromEnvironment();
  EXPECT_EQ(limits.connect, 3);
  EXPECT_EQ(limits.stall, 60);
  EXPECT_EQ(limits.waiting, 5);
}

TEST(TransferWatch, GivesUpOnSilence) {
  testing::ScopedEnv connect("VELUM_CONNECT_TIMEOUT", "1");
  TransferWatch watch = StartTransfer("git://example.com/o/r");
  EXPECT_TRUE(TickTransfer(watch));
  watch.started = watch.lastNews = std::chrono::steady_clock::now() - std::chrono::seconds(2);
  EXPECT_FALSE(TickTransfer(watch));
  EXPECT_EQ(watch.stopReason, "no answer from example.com within 1 s");
  watch.heard = true;
  watch.lastNews = std::chrono::steady_clock::now() - std::chrono::seconds(61);
  EXPECT_FALSE(TickTransfer(watch));
  EXPECT_EQ(watch.stopReason, "the download from example.com stalled: nothing came for 60 s");
}

}  // namespace
}  // namespace velum
