#include "console/indented_stream.h"

namespace velum {

namespace {

bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

}  // namespace

std::string FeedIndented(IndentedStream& stream, std::string_view piece) {
  std::string out;
  if (!stream.opened && !piece.empty()) {
    stream.opened = true;
    out += "\n";
  }
  for (char c : piece) {
    if (isSpace(c)) {
      if (stream.started) stream.held += c;
      continue;
    }
    if (!stream.started) {
      stream.started = true;
      out += stream.indent;
    }
    for (char h : stream.held) {
      out += h;
      if (h == '\n') out += stream.indent;
    }
    stream.held.clear();
    out += c;
  }
  return out;
}

std::string FinishIndented(IndentedStream& stream) {
  std::string out;
  if (!stream.opened) out += "\n";
  if (!stream.started) out += stream.indent;
  stream.opened = stream.started = true;
  stream.held.clear();
  return out + "\n\n";
}

}  // namespace velum
