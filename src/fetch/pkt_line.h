// Git's pkt-line framing, as smart HTTP carries it: four hexadecimal digits
// giving the length of the line (those four included), then the payload;
// "0000" is a flush, "0001" a delimiter and "0002" the end of a response.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"

namespace velum {

// The payload framed as one pkt-line.
std::string PktLine(std::string_view payload);

inline constexpr std::string_view kFlushPkt = "0000";

enum class PktKind { Data, Flush, Delimiter, ResponseEnd };

struct Pkt {
  PktKind kind = PktKind::Data;
  std::string_view payload;  // for Data: the line without its length
};

// Reads a stream of pkt-lines from the front of `rest`, which each call
// shortens.
struct PktReader {
  std::string_view rest;
};

// The next pkt-line; nothing at the end of the input. An error for a length
// that is not four hexadecimal digits, is 3 (a length of 1 to 3 means
// nothing) or runs past the input.
Result<std::optional<Pkt>> NextPkt(PktReader& reader);

}  // namespace velum
