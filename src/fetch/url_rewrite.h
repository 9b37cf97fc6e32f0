// Address rewriting as git does it: "url.BASE.insteadOf = PREFIX" makes every
// address that begins with PREFIX begin with BASE instead (the longest prefix
// wins). Users and tests give git these rules to reach a mirror; requests
// velum makes itself over HTTP follow the same rules.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velum {

struct UrlRewrite {
  std::string base;    // what the address begins with afterwards
  std::string prefix;  // the beginning it replaces
};

// The address with the rule of the longest matching prefix applied; the
// address itself when none matches.
std::string RewriteAddress(const std::string& address, const std::vector<UrlRewrite>& rules);

// The insteadOf rules of a git configuration file's text ([url "BASE"]
// sections with insteadOf values; names of sections and keys in any case).
std::vector<UrlRewrite> RewritesInConfigText(std::string_view text);

// The rule a configuration key and value give ("url.BASE.insteadOf",
// "PREFIX"); nothing (an empty base) when the key is another one.
UrlRewrite RewriteFromKey(const std::string& key, const std::string& value);

// The user's rules: those of ~/.gitconfig when it can be read, then those
// of GIT_CONFIG_COUNT, GIT_CONFIG_KEY_n and GIT_CONFIG_VALUE_n.
std::vector<UrlRewrite> UserRewrites();

// RewriteAddress with the user's rules.
std::string RewrittenForUser(const std::string& address);

}  // namespace velum
