// Compact JSON for preference values, as written into user.js.
#pragma once

#include <string>
#include <string_view>

#include "base/error.h"
#include "theme/config.h"

namespace velum {

// The value as compact JSON: booleans, integers, reals in their shortest
// form, HTML-safe strings, null, and lists of these. Mappings, infinities and
// NaN cannot be encoded.
Result<std::string> EncodeJSON(const ConfigValue& value);

// A JSON string literal: quotes, backslashes and control characters escaped,
// "<", ">", "&", U+2028 and U+2029 written as \u escapes, invalid UTF-8 as
// \ufffd.
std::string EncodeJSONString(std::string_view text);

// A finite number in the shortest form that reads back the same: plain
// decimals from 1e-6 up to (not including) 1e21, exponent notation outside.
Result<std::string> EncodeJSONReal(double value);

}  // namespace velum
