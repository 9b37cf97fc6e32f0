// The calls of a preference file (prefs.js, user.js), found with their
// places in the text, so that a file can be read without being run and
// changed without touching anything else in it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velum {

struct PrefCall {
  std::string function;  // user_pref, pref, sticky_pref...
  std::string name;      // the preference's name, its escapes decoded
  std::string value;     // the value as written: true, 3, "text" (quotes kept)
  size_t begin = 0;      // the call's first byte (its function name)
  size_t end = 0;        // one past its ";" (its ")" when no ";" follows)
  size_t valueBegin = 0;
  size_t valueEnd = 0;
};

// The calls FUNCTION("NAME", VALUE[, ATTRIBUTES]); of the text, in order.
// Comments (//, #, /* */) are skipped; what cannot be read as a call is
// skipped up to the end of its line.
std::vector<PrefCall> PrefCalls(std::string_view text);

// The largest prefs.js or user.js velum reads: Firefox's own are well below
// a megabyte, and a larger file is refused before it is read.
inline constexpr size_t kMaxPrefsFileBytes = 64 << 20;

// The name as a double-quoted JavaScript string.
std::string QuotePrefName(std::string_view name);

}  // namespace velum
