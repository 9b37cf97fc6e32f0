#include "fetch/url_rewrite.h"

#include <gtest/gtest.h>

#include "support/testing.h"

namespace velum {
namespace {

using namespace velum::testing;

TEST(UrlRewrite, LongestPrefixWins) {
  std::vector<UrlRewrite> rules = {{"http://mirror/", "https://github.com/"},
                                   {"http://special/", "https://github.com/o/"},
                                   {"", "https://ignored/"}};
  const std::pair<std::string, std::string> cases[] = {
      {"https://github.com/a/b", "http://mirror/a/b"},
      {"https://github.com/o/r", "http://special/r"},
      {"https://gitlab.com/o/r", "https://gitlab.com/o/r"},
      {"https://ignored/x", "https://ignored/x"},
  };
  for (const auto& [address, rewritten] : cases) {
    EXPECT_EQ(RewriteAddress(address, rules), rewritten) << address;
  }
}

TEST(UrlRewrite, ConfigurationText) {
  auto rules = RewritesInConfigText(
      "[user]\n\tname = x\n"
      "[url \"http://127.0.0.1:8/gh/\"]\n\tinsteadOf = https://github.com/\n"
      "\tInsteadOf = \"gh:\" ; a comment\n"
      "\tpushInsteadOf = https://elsewhere/\n"
      "[URL \"http://a\\\"b/\"]\n  insteadof=ab: # trailing\n"
      "[core]\n\tinsteadOf = https://not-a-url-section/\n");
  ASSERT_EQ(rules.size(), 3u);
  EXPECT_EQ(rules[0].base, "http://127.0.0.1:8/gh/");
  EXPECT_EQ(rules[0].prefix, "https://github.com/");
  EXPECT_EQ(rules[1].prefix, "gh:");
  EXPECT_EQ(rules[2].base, "http://a\"b/");
  EXPECT_EQ(rules[2].prefix, "ab:");
}

TEST(UrlRewrite, EnvironmentKeys) {
  EXPECT_EQ(RewriteFromKey("url.http://m.example/.insteadOf", "https://x/").base,
            "http://m.example/");
  EXPECT_EQ(RewriteFromKey("URL.git://h/.INSTEADOF", "p:").prefix, "p:");
  EXPECT_EQ(RewriteFromKey("url.http://m/.pushInsteadOf", "p:").base, "");
  EXPECT_EQ(RewriteFromKey("core.editor", "vi").base, "");
  EXPECT_EQ(RewriteFromKey("url.insteadOf", "p:").base, "");
}

// The environment's rules and ~/.gitconfig's apply together.
TEST(UrlRewrite, TheUsersRules) {
  TempDir home;
  WriteTextFile(home / ".gitconfig", "[url \"http://file/\"]\n\tinsteadOf = https://a/\n");
  ScopedEnv homeEnv("HOME", home.path());
  ScopedEnv profileEnv("USERPROFILE", home.path());  // the home folder on Windows
  ScopedEnv count("GIT_CONFIG_COUNT", "2");
  ScopedEnv key0("GIT_CONFIG_KEY_0", "protocol.version");
  ScopedEnv value0("GIT_CONFIG_VALUE_0", "0");
  ScopedEnv key1("GIT_CONFIG_KEY_1", "url.http://env/.insteadOf");
  ScopedEnv value1("GIT_CONFIG_VALUE_1", "https://b/");
  EXPECT_EQ(RewrittenForUser("https://a/x"), "http://file/x");
  EXPECT_EQ(RewrittenForUser("https://b/y"), "http://env/y");
  EXPECT_EQ(RewrittenForUser("https://c/z"), "https://c/z");
}

}  // namespace
}  // namespace velum
