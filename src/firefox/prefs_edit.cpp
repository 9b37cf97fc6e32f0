#include "firefox/prefs_edit.h"

#include <algorithm>
#include <vector>

#include "firefox/prefs_file.h"

namespace velum {

namespace {

struct Replacement {
  size_t begin, end;
  std::string text;
};

// The range of a call to remove: its whole line when nothing else stands on
// it, else the call alone.
std::pair<size_t, size_t> removalRange(std::string_view text, const PrefCall& call) {
  size_t begin = call.begin;
  while (begin > 0 && (text[begin - 1] == ' ' || text[begin - 1] == '\t')) --begin;
  size_t end = call.end;
  while (end < text.size() && (text[end] == ' ' || text[end] == '\t' || text[end] == '\r')) ++end;
  bool lineStart = begin == 0 || text[begin - 1] == '\n';
  bool lineEnd = end == text.size() || text[end] == '\n';
  if (!lineStart || !lineEnd) return {call.begin, call.end};
  if (end < text.size()) ++end;  // the line feed
  return {begin, end};
}

}  // namespace

std::string EditPrefs(std::string_view text, const PrefValues& changes) {
  std::map<std::string, std::vector<PrefCall>> found;
  for (PrefCall& call : PrefCalls(text)) {
    if (call.function == "user_pref" && changes.contains(call.name)) {
      found[call.name].push_back(std::move(call));
    }
  }

  std::vector<Replacement> replacements;
  std::string added;
  const std::string lineEnd = text.find("\r\n") != std::string_view::npos ? "\r\n" : "\n";
  for (const auto& [name, value] : changes) {
    auto it = found.find(name);
    if (it == found.end()) {
      if (value) added += UserPrefCall(name, *value) + lineEnd;
      continue;
    }
    const std::vector<PrefCall>& calls = it->second;
    if (value) {
      // The last line is the one that counts; earlier ones stay as they
      // are, so that putting the old value back gives the file back.
      replacements.push_back({calls.back().valueBegin, calls.back().valueEnd, *value});
      continue;
    }
    for (const PrefCall& call : calls) {
      auto [begin, end] = removalRange(text, call);
      replacements.push_back({begin, end, ""});
    }
  }

  std::sort(replacements.begin(), replacements.end(),
            [](const Replacement& a, const Replacement& b) { return a.begin < b.begin; });
  std::string out;
  size_t pos = 0;
  for (const Replacement& r : replacements) {
    out.append(text.substr(pos, r.begin - pos));
    out += r.text;
    pos = r.end;
  }
  out.append(text.substr(pos));
  // A file without a final line feed keeps going without one: when its
  // last line went, so does the line end that now closes the text.
  const bool finalFeed = text.empty() || text.back() == '\n';
  if (!finalFeed && out.ends_with('\n')) {
    out.resize(out.size() - (out.ends_with("\r\n") ? 2 : 1));
  }
  if (!added.empty()) {
    if (!out.empty() && out.back() != '\n') {
      added.resize(added.size() - lineEnd.size());
      out += lineEnd;
    }
    out += added;
  }
  return out;
}

std::map<std::string, std::string> UserPrefValues(std::string_view text) {
  std::map<std::string, std::string> values;
  for (PrefCall& call : PrefCalls(text)) {
    if (call.function == "user_pref") values[call.name] = std::move(call.value);
  }
  return values;
}

std::string UserPrefCall(std::string_view name, std::string_view value) {
  return "user_pref(" + QuotePrefName(name) + ", " + std::string(value) + ");";
}

PrefValues PrefValuesOf(std::string_view text, const std::vector<std::string>& names) {
  PrefValues values;
  for (const std::string& name : names) values[name] = std::nullopt;
  for (const PrefCall& call : PrefCalls(text)) {
    if (call.function != "user_pref") continue;
    auto it = values.find(call.name);
    if (it != values.end()) it->second = call.value;
  }
  return values;
}

}  // namespace velum
