#include "base/visible.h"

#include <cstdio>

#include "base/text.h"

namespace velum {

namespace {

constexpr std::string_view kTabAsSpaces = "    ";

// Characters a terminal draws as nothing, or as a line break, or that
// reorder the text around them: zero-width spaces and joiners, the marks of
// writing direction and their embeddings and isolates, the line and paragraph
// separators and the byte-order mark.
bool isInvisibleControl(char32_t r) {
  return (r >= 0x200b && r <= 0x200f) || r == 0x2028 || r == 0x2029 ||
         (r >= 0x202a && r <= 0x202e) || (r >= 0x2066 && r <= 0x2069) || r == 0xfeff || r == 0x061c;
}

void appendByteEscape(std::string& out, unsigned char c) {
  switch (c) {
    case 0x1b: out += "\\e"; return;
    case '\r': out += "\\r"; return;
    case '\b': out += "\\b"; return;
    default: break;
  }
  char buf[8];
  std::snprintf(buf, sizeof buf, "\\x%02x", c);
  out += buf;
}

void appendRuneEscape(std::string& out, char32_t r) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "<U+%04X>", static_cast<unsigned>(r));
  out += buf;
}

}  // namespace

std::string VisibleText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      if (c == '\n' || (c >= 0x20 && c != 0x7f)) {
        out += static_cast<char>(c);
      } else if (c == '\t') {
        out += kTabAsSpaces;
      } else {
        appendByteEscape(out, c);
      }
      ++i;
      continue;
    }
    auto [rune, length] = DecodeRune(text, i);
    if (length == 0) {
      appendByteEscape(out, c);
      ++i;
      continue;
    }
    if ((rune >= 0x80 && rune <= 0x9f) || isInvisibleControl(rune)) {
      appendRuneEscape(out, rune);
    } else {
      out.append(text.substr(i, length));
    }
    i += length;
  }
  return out;
}

bool IsVisibleText(std::string_view text) {
  return VisibleText(text) == text;
}

}  // namespace velum
