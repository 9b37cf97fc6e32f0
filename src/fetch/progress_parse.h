// Reading the progress that git writes while it transfers, so that
// it can be shown on one line of velum's own.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velum {

// One progress report, in words for the progress line.
struct TransferProgress {
  std::string phase;   // "receiving objects"
  int percent = -1;    // -1 when not known
  std::string amount;  // "1.20 MiB", as git wrote it; empty when not given
  std::string rate;    // "2.40 MiB/s", as git wrote it; empty when not given
};

// "receiving objects 45% · 1.20 MiB · 2.40 MiB/s".
std::string ProgressText(const TransferProgress& progress);

// Git's progress ("Receiving objects:  45% (450/1000), 1.20 MiB | 2.40 MiB/s"
// and the "remote: " lines), whose reports end with "\r" or "\n".
struct GitProgressReader {
  std::string partial;  // the report still being written
};

// The latest progress report completed by this piece of output; nothing
// when the piece completes none (other lines do not count).
std::optional<TransferProgress> ReadGitProgress(GitProgressReader& reader, std::string_view piece);

// Git's output without its progress reports, for error messages.
std::string WithoutGitProgress(std::string_view output);

// "1.2 MiB": a byte count for people.
std::string ByteCountText(int64_t bytes);

}  // namespace velum
