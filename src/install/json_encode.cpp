#include "install/json_encode.h"

#include <charconv>
#include <cmath>

#include "base/text.h"

namespace velum {

std::string EncodeJSONString(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  for (size_t i = 0; i < text.size();) {
    auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        default:
          if (c < 0x20 || c == '<' || c == '>' || c == '&') {
            out += "\\u00";
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
          } else {
            out += static_cast<char>(c);
          }
      }
      ++i;
      continue;
    }
    auto [r, n] = DecodeRune(text, i);
    if (n == 0) {
      out += "\\ufffd";
      ++i;
    } else if (r == 0x2028 || r == 0x2029) {
      out += r == 0x2028 ? "\\u2028" : "\\u2029";
      i += n;
    } else {
      out.append(text.substr(i, n));
      i += n;
    }
  }
  out += '"';
  return out;
}

Result<std::string> EncodeJSONReal(double value) {
  if (std::isnan(value)) return Error("json: unsupported value: NaN");
  if (std::isinf(value))
    return Error(value > 0 ? "json: unsupported value: +Inf" : "json: unsupported value: -Inf");
  double magnitude = std::fabs(value);
  bool exponent = magnitude != 0 && (magnitude < 1e-6 || magnitude >= 1e21);
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, value,
                           exponent ? std::chars_format::scientific : std::chars_format::fixed);
  std::string out(buf, res.ptr);
  if (exponent) {
    // A one-digit negative exponent without its leading zero: 1e-7, not 1e-07.
    size_t n = out.size();
    if (n >= 4 && out[n - 4] == 'e' && out[n - 3] == '-' && out[n - 2] == '0') {
      out.erase(n - 2, 1);
    }
  }
  return out;
}

Result<std::string> EncodeJSON(const ConfigValue& value) {
  switch (value.kind) {
    case ConfigValue::Kind::Text: return EncodeJSONString(value.text);
    case ConfigValue::Kind::Integer: return std::to_string(value.integer);
    case ConfigValue::Kind::Real: return EncodeJSONReal(value.real);
    case ConfigValue::Kind::Boolean: return std::string(value.boolean ? "true" : "false");
    case ConfigValue::Kind::Null: return std::string("null");
    case ConfigValue::Kind::List: {
      std::string out = "[";
      for (size_t i = 0; i < value.items.size(); ++i) {
        auto item = EncodeJSON(value.items[i]);
        if (!item.ok()) return item.error();
        if (i > 0) out += ',';
        out += *item;
      }
      out += ']';
      return out;
    }
    case ConfigValue::Kind::Mapping:
      return Error("json: unsupported type: map[string]interface {}");
  }
  return Error("json: unsupported value");
}

}  // namespace velum
