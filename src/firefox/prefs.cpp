#include "firefox/prefs.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/format.h"

namespace velum {

namespace {

// The text a decoded preference value stands for.
std::string valueText(const nlohmann::json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_number()) return ShortestReal(value.get<double>());
  if (value.is_boolean()) return value.get<bool>() ? "true" : "false";
  return value.dump();
}

bool blank(char c) { return c == ' ' || c == '\t' || c == '\f' || c == '\r'; }

// The VALUE of `line` when it is one user_pref("NAME", VALUE); call, where
// `call` is its beginning up to the name's closing quote. Blanks (spaces,
// tabs, form feeds, carriage returns) may stand around the parts; the
// value runs to the last ")" before an optional ";".
std::optional<std::string_view> callValue(std::string_view line, std::string_view call) {
  size_t at = 0;
  while (at < line.size() && blank(line[at])) ++at;
  if (line.substr(at, call.size()) != call) return std::nullopt;
  at += call.size();
  while (at < line.size() && blank(line[at])) ++at;
  if (at == line.size() || line[at] != ',') return std::nullopt;
  ++at;
  size_t end = line.size();
  while (end > at && blank(line[end - 1])) --end;
  if (end > at && line[end - 1] == ';') --end;
  while (end > at && blank(line[end - 1])) --end;
  if (end == at || line[end - 1] != ')') return std::nullopt;
  std::string_view value = line.substr(at, end - 1 - at);
  if (value.empty()) return std::nullopt;
  // Blanks before the value are no part of it, but a value is never empty.
  size_t first = 0;
  while (first + 1 < value.size() && blank(value[first])) ++first;
  return value.substr(first);
}

}  // namespace

Result<std::string> ValueOfUserPrefCall(const std::string& prefsText, const std::string& name) {
  // Only the lines that hold the call's beginning can be one; the last call
  // wins, as it does when Firefox reads the file.
  const std::string call = "user_pref(\"" + name + "\"";
  const std::string_view text = prefsText;
  std::optional<std::string> raw;
  for (size_t found = text.find(call); found != std::string_view::npos;) {
    size_t start = text.rfind('\n', found);
    start = start == std::string_view::npos ? 0 : start + 1;
    size_t end = std::min(text.find('\n', found), text.size());
    if (auto value = callValue(text.substr(start, end - start), call)) raw = std::string(*value);
    found = end == text.size() ? std::string_view::npos : text.find(call, end);
  }
  if (!raw) return Errorf("key %q not found", name);

  try {
    return valueText(nlohmann::json::parse(*raw));
  } catch (const nlohmann::json::exception& e) {
    return Errorf("while intepreting value %q: %w", *raw, Error(e.what()));
  }
}

}  // namespace velum
