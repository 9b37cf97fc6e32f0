// Small text helpers: trimming, splitting, UTF-8 decoding, Unicode case and
// normalisation, edit distance.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velum {

// Decodes the UTF-8 sequence at s[i]: the code point and its length in bytes.
// The length is 0 for an invalid or truncated sequence.
std::pair<char32_t, size_t> DecodeRune(std::string_view s, size_t i);
void AppendRune(std::string& out, char32_t r);

// Removes Unicode white space at both ends.
std::string TrimSpace(std::string_view s);
// Removes every character found in `set` (ASCII) from both ends.
std::string TrimChars(std::string_view s, std::string_view set);

// Splits at every occurrence of sep; n pieces for n-1 separators, empty
// pieces included. An empty text gives one empty piece.
std::vector<std::string> Split(std::string_view s, std::string_view sep);
std::string Join(const std::vector<std::string>& parts, std::string_view sep);

// Replaces every occurrence of `from` by `to`.
std::string ReplaceAll(std::string_view s, std::string_view from, std::string_view to);

// Simple (one code point to one code point) Unicode lower-case mapping.
// Invalid UTF-8 bytes are kept as they are.
std::string ToLowerSimple(std::string_view s);
// Unicode normalisation form C; an invalid UTF-8 text comes back unchanged.
std::string ToNFC(std::string_view s);

// Code points of a UTF-8 text (an invalid byte counts as U+FFFD).
std::u32string ToCodePoints(std::string_view s);
// Levenshtein distance over code points.
size_t Levenshtein(const std::u32string& a, const std::u32string& b);

// Display width in terminal columns (wide characters count two, combining
// marks zero); escape sequences (ESC [ ... letter) count zero.
size_t DisplayWidth(std::string_view s);

// The function's result for each element, in order.
std::vector<std::string> apply(const std::function<std::string(const std::string&)>& f,
                               const std::vector<std::string>& list);

// The prefix put in front of every line of the text (empty lines included).
std::string prefixEachLine(const std::string& text, const std::string& prefix);

}  // namespace velum
