// printf-style formatting with the verbs used throughout velum:
//   %s  a text, or a value's plain form       %d  a decimal integer
//   %q  a text in double quotes, escaped      %v  a value's plain form
//   %#v a value's source-like form            %w  a wrapped error's text
//   %%  a percent sign
// Lists print as "[a b]" with %v and as `[]string{"a", "b"}` with %#v.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace velum {

class FmtArg {
 public:
  enum class Kind { Text, Styled, Int, Uint, Real, Bool, Null, List, Map };

  FmtArg(const char* s) : kind_(Kind::Text), text_(s) {}             // NOLINT: implicit by design
  FmtArg(std::string s) : kind_(Kind::Text), text_(std::move(s)) {}  // NOLINT
  FmtArg(std::string_view s) : kind_(Kind::Text), text_(s) {}        // NOLINT
  FmtArg(std::nullptr_t) : kind_(Kind::Null) {}                      // NOLINT
  template <typename T>
  requires(std::is_same_v<T, bool>) FmtArg(T b) : kind_(Kind::Bool), int_(b ? 1 : 0) {}  // NOLINT
  template <typename T>
  requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && std::is_signed_v<T>) FmtArg(T i)
      : kind_(Kind::Int), int_(i) {}  // NOLINT
  template <typename T>
  requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && std::is_unsigned_v<T>) FmtArg(T u)
      : kind_(Kind::Uint), uint_(u) {}  // NOLINT
  template <typename T>
  requires(std::is_floating_point_v<T>) FmtArg(T d)
      : kind_(Kind::Real), real_(static_cast<double>(d)) {}   // NOLINT
  FmtArg(const std::vector<std::string>& items);              // NOLINT
  FmtArg(const std::map<std::string, std::string>& entries);  // NOLINT

  // A list or a map of any values; typeName is shown by %#v.
  static FmtArg List(std::vector<FmtArg> items, std::string typeName = "[]interface {}");
  static FmtArg Map(std::vector<std::pair<std::string, FmtArg>> entries,
                    std::string typeName = "map[string]interface {}");
  // A text already made safe and styled by its maker (a profile's name in
  // bold, say): FormatArgs inserts it past its plain filter.
  static FmtArg Styled(std::string text);

  Kind kind() const { return kind_; }
  std::string plain() const;    // %s and %v
  std::string quoted() const;   // %q
  std::string source() const;   // %#v
  std::string decimal() const;  // %d

 private:
  FmtArg() = default;
  Kind kind_ = Kind::Null;
  std::string text_;
  int64_t int_ = 0;
  uint64_t uint_ = 0;
  double real_ = 0;
  std::vector<FmtArg> items_;
  std::vector<std::string> keys_;
  std::string typeName_;
};

// Quotes a text the way Go's strconv.Quote does: backslash escapes for the
// quote, the backslash and every non-printable character; invalid UTF-8
// bytes as \xHH.
std::string QuoteText(std::string_view s);

// The shortest decimal form that reads back as the same double.
std::string ShortestReal(double d);

// `plainFilter`, when given, is applied to what "%s", "%w" and "%v" insert
// ("%q" and "%#v" escape by themselves), except to a Styled argument.
std::string FormatArgs(std::string_view format, const std::vector<FmtArg>& args,
                       std::string (*plainFilter)(std::string_view) = nullptr);

namespace detail {
template <typename T>
FmtArg toArg(const T& v) {
  if constexpr (std::is_constructible_v<FmtArg, const T&>) {
    return FmtArg(v);
  } else {
    return ToFmtArg(v);  // found by argument-dependent lookup
  }
}
}  // namespace detail

template <typename... Args>
std::string Sprintf(std::string_view format, const Args&... args) {
  return FormatArgs(format, std::vector<FmtArg>{detail::toArg(args)...});
}

}  // namespace velum
