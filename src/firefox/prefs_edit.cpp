#include "firefox/prefs_edit.h"

#include <set>

#include <nlohmann/json.hpp>

#include "base/user_pref_line.h"

namespace velum {

namespace {

// Calls `each` with every line (without its line feed) and whether a line
// feed followed it.
template <typename F>
void forEachLine(std::string_view text, F each) {
  size_t pos = 0;
  while (pos < text.size()) {
    size_t eol = text.find('\n', pos);
    bool feed = eol != std::string_view::npos;
    if (!feed) eol = text.size();
    each(text.substr(pos, eol - pos), feed);
    pos = eol + 1;
  }
}

}  // namespace

std::map<std::string, std::string> UserPrefValues(std::string_view text) {
  std::map<std::string, std::string> values;
  forEachLine(text, [&](std::string_view line, bool) {
    auto pref = ParseUserPrefLine(line);
    if (pref && !pref->commentedOut) values[pref->name] = pref->value;
  });
  return values;
}

std::string UserPrefCall(const std::string& name, const std::string& value) {
  return "user_pref(" +
         nlohmann::json(name).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) +
         ", " + value + ");";
}

std::string WithUserPrefs(std::string_view text,
                          const std::map<std::string, std::optional<std::string>>& values) {
  std::string out;
  out.reserve(text.size() + 64 * values.size());
  std::set<std::string> written;
  forEachLine(text, [&](std::string_view line, bool feed) {
    auto pref = ParseUserPrefLine(line);
    auto change = pref && !pref->commentedOut ? values.find(pref->name) : values.end();
    if (change == values.end()) {
      out.append(line);
      if (feed) out += '\n';
      return;
    }
    if (!change->second || written.contains(pref->name)) return;
    written.insert(pref->name);
    out += UserPrefCall(pref->name, *change->second);
    if (line.size() > 0 && line.back() == '\r') out += '\r';
    if (feed) out += '\n';
  });
  for (const auto& [name, value] : values) {
    if (!value || written.contains(name)) continue;
    if (!out.empty() && out.back() != '\n') out += '\n';
    out += UserPrefCall(name, *value);
    out += '\n';
  }
  return out;
}

}  // namespace velum
