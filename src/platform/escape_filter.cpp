#include "platform/escape_filter.h"

namespace velum {

namespace {

// A sequence longer than this is no sequence velum wrote: it is dropped
// rather than held back for ever.
constexpr size_t kLongestSequence = 256;

// The length of the sequence at `at` (an ESC), or 0 when the text ends
// before it does.
size_t sequenceLength(std::string_view text, size_t at) {
  if (at + 1 >= text.size()) return 0;
  char kind = text[at + 1];
  if (kind == '[') {
    for (size_t i = at + 2; i < text.size(); ++i) {
      auto c = static_cast<unsigned char>(text[i]);
      if (c >= 0x40 && c <= 0x7E) return i + 1 - at;
    }
    return 0;
  }
  if (kind == ']') {
    for (size_t i = at + 2; i < text.size(); ++i) {
      if (text[i] == '\a') return i + 1 - at;
      if (text[i] == '\x1b' && i + 1 < text.size() && text[i + 1] == '\\') return i + 2 - at;
    }
    return 0;
  }
  return 2;
}

}  // namespace

std::string FilterEscapes(EscapeFilter& filter, std::string_view piece) {
  std::string text = filter.pending;
  text.append(piece);
  filter.pending.clear();
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    size_t escape = text.find('\x1b', i);
    if (escape == std::string::npos) {
      out.append(text, i, std::string::npos);
      break;
    }
    out.append(text, i, escape - i);
    size_t length = sequenceLength(text, escape);
    if (length == 0) {
      if (text.size() - escape <= kLongestSequence) filter.pending = text.substr(escape);
      break;
    }
    i = escape + length;
  }
  return out;
}

std::string WithoutColour(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '\x1b' && i + 1 < text.size() && text[i + 1] == '[') {
      size_t j = i + 2;
      while (j < text.size() && ((text[j] >= '0' && text[j] <= '9') || text[j] == ';')) ++j;
      if (j < text.size() && text[j] == 'm') {
        i = j + 1;
        continue;
      }
    }
    out += text[i++];
  }
  return out;
}

}  // namespace velum
