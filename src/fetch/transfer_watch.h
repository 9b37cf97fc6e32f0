// Watching a download that an external program does: its progress on the
// progress line, "waiting for HOST…" while nothing comes, and the decision to
// give up on a server that does not answer or stops sending.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace velum {

// In seconds. VELUM_CONNECT_TIMEOUT, VELUM_STALL_TIMEOUT and
// VELUM_WAITING_NOTICE (whole seconds) lower or raise them, for tests;
// VELUM_MAX_DOWNLOAD (bytes) lowers the size limit.
struct TransferLimits {
  int connect = 30;  // no answer at all for this long: give up
  int stall = 60;    // nothing more (under 1 KB/s) for this long: give up
  int waiting = 5;   // nothing for this long: "waiting for HOST…"
  // The most a download may bring: as much as a theme may install (a larger
  // archive cannot be a theme).
  int64_t maxDownload = int64_t{1} << 30;
};

TransferLimits TransferLimitsFromEnvironment();

// The host part of a repository or archive address ("github.com" for
// "https://github.com/o/r" and for "git@github.com:o/r"); the address itself
// when it has none.
std::string HostOf(const std::string& address);

struct TransferWatch {
  std::string host;
  TransferLimits limits;
  std::chrono::steady_clock::time_point started, lastNews;
  bool heard = false;      // some progress came
  std::string stopReason;  // why TickTransfer gave up
};

TransferWatch StartTransfer(const std::string& address);

// Progress came: shown on the progress line.
void NoteTransfer(TransferWatch& watch, const std::string& text);

// Called while waiting: shows "waiting for HOST…" after a quiet spell;
// false (with `stopReason`) when the limits are exceeded.
bool TickTransfer(TransferWatch& watch);

// Erases the progress line.
void EndTransfer(TransferWatch& watch);

}  // namespace velum
