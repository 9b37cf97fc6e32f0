/*
 * Works on UTF-8 text and returns new strings or numbers, with no state kept between calls.
 * DecodeRune is the base of trimming, lower-casing, code points and display width. It reports bad
 * input as length 0, and each of those loops must handle that case itself, or it would stop
 * advancing. Split and Join are the base of prefixEachLine.
 */
#include "base/text.h"

#include <utf8proc.h>

#include <algorithm>
#include <cstdlib>

namespace velum {

std::pair<char32_t, size_t> DecodeRune(std::string_view s, size_t i) {
  // The end of the text gives the same length 0 as a bad byte, so callers test the bound first to
  // tell them apart.
  if (i >= s.size()) return {0, 0};
  utf8proc_int32_t cp = 0;
  auto n = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(s.data() + i),
                            static_cast<utf8proc_ssize_t>(s.size() - i), &cp);
  if (n <= 0) return {0, 0};
  return {static_cast<char32_t>(cp), static_cast<size_t>(n)};
}

void AppendRune(std::string& out, char32_t r) {
  utf8proc_uint8_t buf[4];
  auto n = utf8proc_encode_char(static_cast<utf8proc_int32_t>(r), buf);
  out.append(reinterpret_cast<const char*>(buf), static_cast<size_t>(n));
}

namespace {

bool isSpaceRune(char32_t r) {
  switch (r) {
    case U'\t':
    case U'\n':
    case U'\v':
    case U'\f':
    case U'\r':
    case U' ':
    case 0x85:
    case 0xA0: return true;
    default:
      // Above U+00FF the space separators count, such as U+3000; the line separator U+2028 has
      // another category and does not.
      return r > 0xff &&
             utf8proc_category(static_cast<utf8proc_int32_t>(r)) == UTF8PROC_CATEGORY_ZS;
  }
}

}  // namespace

std::string TrimSpace(std::string_view s) {
  size_t start = 0;
  while (start < s.size()) {
    auto [r, n] = DecodeRune(s, start);
    if (n == 0 || !isSpaceRune(r)) break;
    start += n;
  }
  size_t end = s.size();
  while (end > start) {
    // step back to the start of the last code point
    size_t b = end - 1;
    while (b > start && (static_cast<unsigned char>(s[b]) & 0xC0) == 0x80) --b;
    auto [r, n] = DecodeRune(s, b);
    // The code point must reach exactly to `end`. For "x \x80" the step back lands on the blank,
    // whose length 1 falls short of `end`; without this test the stray byte would be cut along
    // with it.
    if (n == 0 || b + n != end || !isSpaceRune(r)) break;
    end = b;
  }
  return std::string(s.substr(start, end - start));
}

// Compares single bytes, hence the ASCII set: a multi-byte character in it could cut other
// characters apart.
std::string TrimChars(std::string_view s, std::string_view set) {
  size_t start = s.find_first_not_of(set);
  // Once one byte outside the set is known to exist, find_last_not_of below must find one too.
  if (start == std::string_view::npos) return "";
  size_t end = s.find_last_not_of(set);
  return std::string(s.substr(start, end - start + 1));
}

std::vector<std::string> Split(std::string_view s, std::string_view sep) {
  std::vector<std::string> out;
  // An empty separator would match at `pos` again and again without moving on.
  if (sep.empty()) {
    out.emplace_back(s);
    return out;
  }
  // For "a: b: " and ": " the matches are at 1 and 4, `pos` goes 0, 3, 6, and the rest from 6 is
  // the empty last piece.
  size_t pos = 0;
  while (true) {
    size_t at = s.find(sep, pos);
    if (at == std::string_view::npos) {
      out.emplace_back(s.substr(pos));
      return out;
    }
    out.emplace_back(s.substr(pos, at - pos));
    pos = at + sep.size();
  }
}

std::string Join(const std::vector<std::string>& parts, std::string_view sep) {
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) out += sep;
    out += parts[i];
  }
  return out;
}

std::string ReplaceAll(std::string_view s, std::string_view from, std::string_view to) {
  if (from.empty()) return std::string(s);
  std::string out;
  size_t pos = 0;
  while (true) {
    size_t at = s.find(from, pos);
    if (at == std::string_view::npos) break;
    out.append(s.substr(pos, at - pos));
    out.append(to);
    // The search resumes behind the match in the source, so `to` may contain `from`: "a" to "aa"
    // still ends.
    pos = at + from.size();
  }
  out.append(s.substr(pos));
  return out;
}

std::string ToLowerSimple(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    auto [r, n] = DecodeRune(s, i);
    if (n == 0) {
      out += s[i++];
      continue;
    }
    AppendRune(out, static_cast<char32_t>(utf8proc_tolower(static_cast<utf8proc_int32_t>(r))));
    i += n;
  }
  return out;
}

std::string ToNFC(std::string_view s) {
  std::string in(s);
  // utf8proc_NFC wants a NUL-terminated text, which a string_view does not promise; hence the
  // copy.
  utf8proc_uint8_t* result = utf8proc_NFC(reinterpret_cast<const utf8proc_uint8_t*>(in.c_str()));
  if (!result) return in;
  std::string out(reinterpret_cast<char*>(result));
  // utf8proc allocates the result with malloc, and the caller has to free it.
  std::free(result);
  return out;
}

std::u32string ToCodePoints(std::string_view s) {
  std::u32string out;
  size_t i = 0;
  while (i < s.size()) {
    auto [r, n] = DecodeRune(s, i);
    if (n == 0) {
      out += U'\uFFFD';
      ++i;
    } else {
      out += r;
      i += n;
    }
  }
  return out;
}

// Keeps one row of the distance table: after round i, row[j] is the distance from the first i code
// points of a to the first j of b. For "é" and "e" the row starts as 0, 1; then row[1] is the
// least of 2, 2 and 0 + 1, which is 1.
size_t Levenshtein(const std::u32string& a, const std::u32string& b) {
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diag = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      // Saved before it is overwritten, because the next column needs it as its diagonal.
      size_t up = row[j];
      size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diag + cost});
      diag = up;
    }
  }
  return row[b.size()];
}

size_t DisplayWidth(std::string_view s) {
  size_t width = 0;
  size_t i = 0;
  while (i < s.size()) {
    if (s[i] == '\x1b') {
      // CSI sequence: ESC [ parameters final-byte
      size_t j = i + 1;
      // The scan for the final byte starts behind "[", which itself lies in the range 0x40 to
      // 0x7e. In "\x1b[1m" it stops at "m", index 3, and reading goes on at 4. An unfinished
      // sequence takes the rest of the text.
      if (j < s.size() && s[j] == '[') {
        ++j;
        while (j < s.size() && !(s[j] >= 0x40 && s[j] <= 0x7e)) ++j;
        i = j + 1;
      } else {
        // Without "[" just the ESC byte is skipped, and what follows counts as text.
        i = j;
      }
      continue;
    }
    auto [r, n] = DecodeRune(s, i);
    if (n == 0) {
      ++width;
      ++i;
      continue;
    }
    int w = utf8proc_charwidth(static_cast<utf8proc_int32_t>(r));
    if (w > 0) width += static_cast<size_t>(w);
    i += n;
  }
  return width;
}

std::vector<std::string> apply(const std::function<std::string(const std::string&)>& f,
                               const std::vector<std::string>& list) {
  std::vector<std::string> out;
  out.reserve(list.size());
  for (const auto& item : list) out.push_back(f(item));
  return out;
}

std::string prefixEachLine(const std::string& text, const std::string& prefix) {
  // The qualified name keeps std::apply, which the std arguments would bring in, out of the
  // lookup. An empty text is one empty line and gives the bare prefix.
  return Join(
      velum::apply([&](const std::string& line) { return prefix + line; }, Split(text, "\n")),
      "\n");
}

}  // namespace velum
