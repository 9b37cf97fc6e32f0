#include "fetch/progress_parse.h"

#include <re2/re2.h>

#include <cstdio>

namespace velum {

namespace {

const RE2& gitReportPattern() {
  // "remote: Counting objects:  45% (450/1000)", "Receiving objects: 100%
  // (3/3), 1.20 MiB | 2.40 MiB/s, done.", "Enumerating objects: 12, done."
  static const RE2 re(
      R"(^(?:remote: )?([A-Z][a-z]+(?: [a-z]+)*): +(?:(\d+)% \(\d+/\d+\)|\d+)(?:, ([0-9.]+ [KMGT]?i?B|\d+ bytes)(?: \| ([0-9.]+ [KMGT]?i?B/s|\d+ bytes/s))?)?)");
  return re;
}

std::string lowerFirst(std::string text) {
  if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z') text[0] = static_cast<char>(text[0] + 32);
  return text;
}

}  // namespace

std::string ProgressText(const TransferProgress& progress) {
  std::string text = progress.phase;
  if (progress.percent >= 0) text += " " + std::to_string(progress.percent) + "%";
  if (!progress.amount.empty()) text += " · " + progress.amount;
  if (!progress.rate.empty()) text += " · " + progress.rate;
  return text;
}

std::optional<TransferProgress> ReadGitProgress(GitProgressReader& reader, std::string_view piece) {
  std::optional<TransferProgress> latest;
  for (char c : piece) {
    if (c != '\r' && c != '\n') {
      if (reader.partial.size() < 4096) reader.partial += c;
      continue;
    }
    std::string phase, percent, amount, rate;
    if (RE2::PartialMatch(reader.partial, gitReportPattern(), &phase, &percent, &amount, &rate)) {
      TransferProgress p{.phase = lowerFirst(phase), .amount = amount, .rate = rate};
      if (!percent.empty()) p.percent = std::stoi(percent);
      latest = p;
    }
    reader.partial.clear();
  }
  return latest;
}

std::string WithoutGitProgress(std::string_view output) {
  std::string kept, segment;
  auto flush = [&](char end) {
    if (!RE2::PartialMatch(segment, gitReportPattern())) {
      kept += segment;
      if (end) kept += end;
    }
    segment.clear();
  };
  for (char c : output) {
    if (c == '\r') {
      flush(0);
    } else if (c == '\n') {
      flush('\n');
    } else {
      segment += c;
    }
  }
  if (!segment.empty()) flush(0);
  return kept;
}

std::string ByteCountText(int64_t bytes) {
  const char* units[] = {"bytes", "KiB", "MiB", "GiB", "TiB"};
  if (bytes < 1024) return std::to_string(bytes) + " bytes";
  double value = static_cast<double>(bytes);
  int unit = 0;
  while (value >= 1024 && unit < 4) {
    value /= 1024;
    ++unit;
  }
  char text[32];
  std::snprintf(text, sizeof text, "%.1f %s", value, units[unit]);
  return text;
}

}  // namespace velum
