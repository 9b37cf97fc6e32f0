#include "fetch/pkt_line.h"

#include "base/format.h"
#include "base/visible.h"

namespace velum {

std::string PktLine(std::string_view payload) {
  static const char* digits = "0123456789abcdef";
  size_t length = payload.size() + 4;
  std::string out(4, '0');
  for (int i = 3; i >= 0; --i, length >>= 4) out[static_cast<size_t>(i)] = digits[length & 15];
  return out + std::string(payload);
}

Result<std::optional<Pkt>> NextPkt(PktReader& reader) {
  std::string_view& rest = reader.rest;
  if (rest.empty()) return std::optional<Pkt>();
  if (rest.size() < 4) {
    return Errorf("a pkt-line is cut short: %q", VisibleText(rest));
  }
  size_t length = 0;
  for (char c : rest.substr(0, 4)) {
    int digit = c >= '0' && c <= '9'   ? c - '0'
                : c >= 'a' && c <= 'f' ? c - 'a' + 10
                : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                       : -1;
    if (digit < 0) return Errorf("not a pkt-line length: %q", VisibleText(rest.substr(0, 4)));
    length = length * 16 + static_cast<size_t>(digit);
  }
  Pkt pkt;
  if (length < 4) {
    if (length == 3) return Errorf("not a pkt-line length: %q", VisibleText(rest.substr(0, 4)));
    pkt.kind = length == 0 ? PktKind::Flush : length == 1 ? PktKind::Delimiter : PktKind::ResponseEnd;
    rest.remove_prefix(4);
    return std::optional<Pkt>(pkt);
  }
  if (length > rest.size()) {
    return Errorf("a pkt-line of %d bytes is cut short at %d", length, rest.size());
  }
  pkt.payload = rest.substr(4, length - 4);
  rest.remove_prefix(length);
  return std::optional<Pkt>(pkt);
}

}  // namespace velum
