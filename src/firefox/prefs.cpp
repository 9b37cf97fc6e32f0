#include "firefox/prefs.h"

#include <re2/re2.h>

#include <map>
#include <memory>
#include <mutex>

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

// The expression that finds the user_pref calls of `name`, built once for
// each name (the expression costs much more to build than to run).
const RE2& callExpression(const std::string& name) {
  static std::mutex guard;
  static std::map<std::string, std::unique_ptr<RE2>> built;
  std::lock_guard<std::mutex> lock(guard);
  std::unique_ptr<RE2>& call = built[name];
  if (!call) {
    // One user_pref("NAME", VALUE); call per line. Blanks are matched as
    // spaces and tabs only, so that no match runs over a line break.
    const std::string blanks = R"([\t\f\r ]*)";
    RE2::Options options;
    options.set_log_errors(false);
    call = std::make_unique<RE2>("(?m)^" + blanks + R"(user_pref\(")" + RE2::QuoteMeta(name) +
                                     "\"" + blanks + "," + blanks + R"((.+)\))" + blanks + ";?" +
                                     blanks + "$",
                                 options);
  }
  return *call;
}

}  // namespace

Result<std::string> ValueOfUserPrefCall(const std::string& prefsText, const std::string& name) {
  const RE2& call = callExpression(name);
  if (!call.ok()) return Errorf("while building the expression for %q: %s", name, call.error());

  // The last call wins, as it does when Firefox reads the file.
  std::optional<std::string> raw;
  re2::StringPiece groups[2];
  size_t pos = 0;
  while (pos <= prefsText.size() &&
         call.Match(prefsText, pos, prefsText.size(), RE2::UNANCHORED, groups, 2)) {
    raw = std::string(groups[1]);
    pos = static_cast<size_t>(groups[0].data() - prefsText.data()) + groups[0].size();
    if (groups[0].empty()) ++pos;
  }
  if (!raw) return Errorf("key %q not found", name);

  try {
    return valueText(nlohmann::json::parse(*raw));
  } catch (const nlohmann::json::exception& e) {
    return Errorf("while intepreting value %q: %w", *raw, Error(e.what()));
  }
}

}  // namespace velum
