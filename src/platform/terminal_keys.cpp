#include "platform/terminal_keys.h"

#include "base/text.h"

namespace velum {

namespace {

Key key(KeyKind kind, size_t length, char32_t ch = 0) {
  Key k;
  k.kind = kind;
  k.length = length;
  k.ch = ch;
  return k;
}

// ESC [ or ESC O followed by parameters and a final byte.
std::optional<Key> decodeSequence(std::string_view bytes, bool more) {
  size_t i = 2;
  while (i < bytes.size() && !(bytes[i] >= 0x40 && bytes[i] <= 0x7E)) ++i;
  if (i >= bytes.size()) {
    if (more) return std::nullopt;
    return key(KeyKind::Unknown, bytes.size());
  }
  std::string_view params = bytes.substr(2, i - 2);
  size_t length = i + 1;
  switch (bytes[i]) {
    case 'A': return key(KeyKind::Up, length);
    case 'B': return key(KeyKind::Down, length);
    case 'C': return key(KeyKind::Right, length);
    case 'D': return key(KeyKind::Left, length);
    case 'H': return key(KeyKind::Home, length);
    case 'F': return key(KeyKind::End, length);
    case '~':
      if (params == "1" || params == "7") return key(KeyKind::Home, length);
      if (params == "4" || params == "8") return key(KeyKind::End, length);
      return key(KeyKind::Unknown, length);
    default: return key(KeyKind::Unknown, length);
  }
}

}  // namespace

std::optional<Key> DecodeKey(std::string_view bytes, bool more) {
  if (bytes.empty()) return std::nullopt;
  auto c = static_cast<unsigned char>(bytes[0]);
  switch (c) {
    case 0x03: return key(KeyKind::Interrupt, 1);
    case 0x04: return key(KeyKind::EndOfInput, 1);
    case '\r':
      // A terminal that sends CR LF for Enter gives one key.
      if (bytes.size() > 1 && bytes[1] == '\n') return key(KeyKind::Enter, 2);
      return key(KeyKind::Enter, 1);
    case '\n': return key(KeyKind::Enter, 1);
    case 0x7F:
    case 0x08: return key(KeyKind::Backspace, 1);
    case 0x1B:
      if (bytes.size() == 1) {
        if (more) return std::nullopt;
        return key(KeyKind::Escape, 1);
      }
      if (bytes[1] == '[' || bytes[1] == 'O') return decodeSequence(bytes, more);
      return key(KeyKind::Escape, 1);
    default: break;
  }
  if (c < 0x20) return key(KeyKind::Unknown, 1);
  if (c < 0x80) return key(KeyKind::Char, 1, c);
  auto [r, n] = DecodeRune(bytes, 0);
  if (n > 0) return key(KeyKind::Char, n, r);
  // Possibly the first bytes of a character still on its way.
  size_t want = c >= 0xF5 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 1;
  if (more && bytes.size() < want) {
    bool continuation = true;
    for (size_t i = 1; i < bytes.size(); ++i) {
      continuation = continuation && (static_cast<unsigned char>(bytes[i]) & 0xC0) == 0x80;
    }
    if (continuation) return std::nullopt;
  }
  return key(KeyKind::Unknown, 1);
}

std::optional<Key> DecodeConsoleKey(unsigned virtualKey, char32_t ch, bool keyDown) {
  // The virtual-key codes of the keys the prompts know.
  constexpr unsigned kBack = 0x08, kReturn = 0x0D, kAlt = 0x12, kEscape = 0x1B, kEnd = 0x23,
                     kHome = 0x24, kLeft = 0x25, kUp = 0x26, kRight = 0x27, kDown = 0x28;
  if (!keyDown) {
    if (virtualKey == kAlt && ch >= 0x20) return key(KeyKind::Char, 0, ch);
    return std::nullopt;
  }
  switch (virtualKey) {
    case kUp: return key(KeyKind::Up, 0);
    case kDown: return key(KeyKind::Down, 0);
    case kLeft: return key(KeyKind::Left, 0);
    case kRight: return key(KeyKind::Right, 0);
    case kHome: return key(KeyKind::Home, 0);
    case kEnd: return key(KeyKind::End, 0);
    case kReturn: return key(KeyKind::Enter, 0);
    case kBack: return key(KeyKind::Backspace, 0);
    case kEscape: return key(KeyKind::Escape, 0);
    default: break;
  }
  switch (ch) {
    case 0: return std::nullopt;  // Shift, Ctrl, function keys...
    case 0x03: return key(KeyKind::Interrupt, 0);
    // Ctrl-D as elsewhere, and Ctrl-Z, the end of input on Windows.
    case 0x04:
    case 0x1A: return key(KeyKind::EndOfInput, 0);
    case '\r':
    case '\n': return key(KeyKind::Enter, 0);
    case 0x08:
    case 0x7F: return key(KeyKind::Backspace, 0);
    case 0x1B: return key(KeyKind::Escape, 0);
    default: break;
  }
  if (ch < 0x20 || (ch >= 0xD800 && ch <= 0xDFFF)) return key(KeyKind::Unknown, 0);
  return key(KeyKind::Char, 0, ch);
}

}  // namespace velum
