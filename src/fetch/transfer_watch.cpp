#include "fetch/transfer_watch.h"

#include <cstdlib>

#include "console/progress_line.h"
#include "platform/env.h"

namespace velum {

namespace {

using Clock = std::chrono::steady_clock;

int secondsFrom(const char* variable, int fallback) {
  std::string text = GetEnvText(variable);
  if (text.empty()) return fallback;
  char* end = nullptr;
  long value = std::strtol(text.c_str(), &end, 10);
  if (*end != '\0' || value <= 0 || value > 86400) return fallback;
  return static_cast<int>(value);
}

}  // namespace

TransferLimits TransferLimitsFromEnvironment() {
  TransferLimits limits;
  limits.connect = secondsFrom("VELUM_CONNECT_TIMEOUT", limits.connect);
  limits.stall = secondsFrom("VELUM_STALL_TIMEOUT", limits.stall);
  limits.waiting = secondsFrom("VELUM_WAITING_NOTICE", limits.waiting);
  std::string most = GetEnvText("VELUM_MAX_DOWNLOAD");
  char* end = nullptr;
  long long bytes = std::strtoll(most.c_str(), &end, 10);
  if (!most.empty() && *end == '\0' && bytes > 0 && bytes < limits.maxDownload) {
    limits.maxDownload = bytes;
  }
  return limits;
}

std::string HostOf(const std::string& address) {
  std::string rest = address;
  if (size_t scheme = rest.find("://"); scheme != std::string::npos) {
    rest = rest.substr(scheme + 3);
    rest = rest.substr(0, rest.find_first_of("/?#"));
    if (size_t at = rest.rfind('@'); at != std::string::npos) rest = rest.substr(at + 1);
    if (!rest.empty() && rest[0] == '[') return rest.substr(0, rest.find(']') + 1);
    return rest.substr(0, rest.find(':'));
  }
  // "user@host:path", the scp-like form
  size_t colon = rest.find(':');
  if (colon != std::string::npos && rest.find('/') > colon) {
    rest = rest.substr(0, colon);
    if (size_t at = rest.rfind('@'); at != std::string::npos) rest = rest.substr(at + 1);
    return rest;
  }
  return address;
}

TransferWatch StartTransfer(const std::string& address) {
  TransferWatch watch;
  watch.host = HostOf(address);
  watch.limits = TransferLimitsFromEnvironment();
  watch.started = watch.lastNews = Clock::now();
  return watch;
}

void NoteTransfer(TransferWatch& watch, const std::string& text) {
  watch.heard = true;
  watch.lastNews = Clock::now();
  ShowProgress(text);
}

bool TickTransfer(TransferWatch& watch) {
  auto quiet = Clock::now() - watch.lastNews;
  if (!watch.heard && quiet >= std::chrono::seconds(watch.limits.connect)) {
    watch.stopReason =
        "no answer from " + watch.host + " within " + std::to_string(watch.limits.connect) + " s";
    return false;
  }
  if (watch.heard && quiet >= std::chrono::seconds(watch.limits.stall)) {
    watch.stopReason = "the download from " + watch.host + " stalled: nothing came for " +
                       std::to_string(watch.limits.stall) + " s";
    return false;
  }
  if (quiet >= std::chrono::seconds(watch.limits.waiting)) {
    ShowProgress("waiting for " + watch.host + "…");
  }
  return true;
}

void EndTransfer(TransferWatch& watch) {
  EraseProgress();
}

}  // namespace velum
