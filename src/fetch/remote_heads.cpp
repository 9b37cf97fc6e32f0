#include "fetch/remote_heads.h"

#include <chrono>

#include "base/text.h"
#include "fetch/git.h"
#include "fetch/kept_listings.h"
#include "fetch/repository_archive.h"
#include "fetch/transfer_watch.h"
#include "platform/process.h"

namespace velum {

std::map<std::string, Result<std::string>> ListRemotes(const std::vector<std::string>& addresses) {
  using Clock = std::chrono::steady_clock;
  std::map<std::string, Result<std::string>> listings;
  // A remote listed earlier in this run is not asked again.
  std::vector<std::string> unlisted;
  for (const std::string& address : addresses) {
    if (auto kept = KeptListing(address)) {
      listings.emplace(address, std::move(*kept));
    } else {
      unlisted.push_back(address);
    }
  }
  // Without git, the remotes' smart-HTTP endpoints answer instead, one
  // after the other.
  if (!GitAvailable()) {
    for (const std::string& address : unlisted) {
      listings.emplace(address, ListingOverHttp(address));
    }
    return listings;
  }
  const TransferLimits limits = TransferLimitsFromEnvironment();
  const auto deadline = Clock::now() + std::chrono::seconds(limits.connect + limits.stall);
  std::vector<ProcessSpec> specs;
  for (const std::string& address : unlisted) {
    specs.push_back(ProcessSpec{.program = "git",
                                // "--" keeps an address that begins with "-" from being an option.
                                // Git's first protocol lists a remote in one exchange.
                                .args = {"-c", "protocol.version=0", "ls-remote", "--", address},
                                // Never a question on the terminal.
                                .env = {{"GIT_TERMINAL_PROMPT", "0"},
                                        {"GIT_HTTP_LOW_SPEED_LIMIT", "1000"},
                                        {"GIT_HTTP_LOW_SPEED_TIME", std::to_string(limits.stall)}},
                                .captureStderr = true,
                                .onTick = [deadline] { return Clock::now() < deadline; },
                                .keepOutput = 4 << 20});
  }
  std::vector<ProcessResult> results = RunProcesses(specs);
  for (size_t i = 0; i < unlisted.size(); ++i) {
    const std::string& address = unlisted[i];
    const ProcessResult& r = results[i];
    if (r.stopped) {
      listings.emplace(address, Errorf("no answer from %s within %d s", HostOf(address),
                                       limits.connect + limits.stall));
    } else if (!r.ok()) {
      std::string said = TrimSpace(r.output);
      listings.emplace(address, said.empty() ? r.error() : Errorf("%w: %s", r.error(), said));
    } else {
      KeepListing(address, r.output);
      listings.emplace(address, r.output);
    }
  }
  return listings;
}

std::string CommitInListing(const std::string& listing, const std::string& branch) {
  const std::string wanted = branch.empty() ? "HEAD" : "refs/heads/" + branch;
  for (const std::string& line : Split(listing, "\n")) {
    size_t tab = line.find('\t');
    if (tab == std::string::npos) continue;
    if (TrimSpace(line.substr(tab + 1)) == wanted) return line.substr(0, tab);
  }
  return "";
}

}  // namespace velum
