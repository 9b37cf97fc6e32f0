#include "fetch/url_rewrite.h"

#include <cstdlib>

#include "base/paths.h"
#include "base/text.h"
#include "platform/env.h"
#include "platform/fs.h"

namespace velum {

namespace {

// A configuration file larger than this is not read.
constexpr size_t kMaxConfigBytes = 1 << 20;
// GIT_CONFIG_COUNT beyond this is not believed.
constexpr unsigned long kMaxEnvironmentEntries = 1000;

// A value as the configuration file writes it: surrounding blanks gone,
// quotes removed (with their escapes), a comment after it dropped.
std::string configValue(std::string_view raw) {
  std::string out;
  bool quoted = false;
  std::string pendingBlanks;
  for (size_t i = 0; i < raw.size(); ++i) {
    char c = raw[i];
    if (c == '"') {
      quoted = !quoted;
      continue;
    }
    if (!quoted && (c == '#' || c == ';')) break;
    if (c == '\\' && i + 1 < raw.size()) {
      char next = raw[++i];
      out += pendingBlanks;
      pendingBlanks.clear();
      out += next == 'n' ? '\n' : next == 't' ? '\t' : next;
      continue;
    }
    if (!quoted && (c == ' ' || c == '\t')) {
      if (!out.empty()) pendingBlanks += c;
      continue;
    }
    out += pendingBlanks;
    pendingBlanks.clear();
    out += c;
  }
  return out;
}

// The BASE of a [url "BASE"] header; empty for any other section.
std::string urlSection(std::string_view line) {
  size_t close = line.rfind(']');
  if (close == std::string_view::npos) return "";
  std::string_view inside = line.substr(1, close - 1);
  size_t quote = inside.find('"');
  if (quote == std::string_view::npos) return "";
  if (ToLowerSimple(TrimSpace(std::string(inside.substr(0, quote)))) != "url") return "";
  std::string base;
  for (size_t i = quote + 1; i < inside.size(); ++i) {
    char c = inside[i];
    if (c == '"') return base;
    if (c == '\\' && i + 1 < inside.size()) c = inside[++i];
    base += c;
  }
  return "";
}

}  // namespace

std::string RewriteAddress(const std::string& address, const std::vector<UrlRewrite>& rules) {
  const UrlRewrite* best = nullptr;
  for (const UrlRewrite& rule : rules) {
    if (rule.base.empty() || rule.prefix.empty() || !address.starts_with(rule.prefix)) continue;
    if (!best || rule.prefix.size() > best->prefix.size()) best = &rule;
  }
  if (!best) return address;
  return best->base + address.substr(best->prefix.size());
}

std::vector<UrlRewrite> RewritesInConfigText(std::string_view text) {
  std::vector<UrlRewrite> rules;
  std::string base;
  for (const std::string& raw : Split(std::string(text), "\n")) {
    std::string line = TrimSpace(raw);
    if (line.empty() || line[0] == '#' || line[0] == ';') continue;
    if (line[0] == '[') {
      base = urlSection(line);
      continue;
    }
    if (base.empty()) continue;
    size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    if (ToLowerSimple(TrimSpace(line.substr(0, eq))) != "insteadof") continue;
    std::string prefix = configValue(std::string_view(line).substr(eq + 1));
    if (!prefix.empty()) rules.push_back({base, prefix});
  }
  return rules;
}

UrlRewrite RewriteFromKey(const std::string& key, const std::string& value) {
  // "url." BASE ".insteadOf": the section and the key in any case, the base
  // as written (it may hold dots).
  size_t lastDot = key.rfind('.');
  if (key.size() < 4 || ToLowerSimple(key.substr(0, 4)) != "url." || lastDot == std::string::npos ||
      lastDot <= 4) {
    return {};
  }
  if (ToLowerSimple(key.substr(lastDot + 1)) != "insteadof" || value.empty()) return {};
  return {key.substr(4, lastDot - 4), value};
}

std::vector<UrlRewrite> UserRewrites() {
  std::vector<UrlRewrite> rules;
  std::string home = HomeDir();
  if (!home.empty()) {
    auto text = ReadRegularFile(JoinPaths(home, ".gitconfig"), kMaxConfigBytes);
    if (text.ok()) rules = RewritesInConfigText(*text);
  }
  std::string count = GetEnvText("GIT_CONFIG_COUNT");
  char* end = nullptr;
  unsigned long n = std::strtoul(count.c_str(), &end, 10);
  if (count.empty() || *end != '\0' || n > kMaxEnvironmentEntries) n = 0;
  for (unsigned long i = 0; i < n; ++i) {
    std::string index = std::to_string(i);
    UrlRewrite rule = RewriteFromKey(GetEnvText("GIT_CONFIG_KEY_" + index),
                                     GetEnvText("GIT_CONFIG_VALUE_" + index));
    if (!rule.base.empty()) rules.push_back(std::move(rule));
  }
  return rules;
}

std::string RewrittenForUser(const std::string& address) {
  return RewriteAddress(address, UserRewrites());
}

}  // namespace velum
