#include "install/kept_prefs.h"

#include <nlohmann/json.hpp>

#include "base/paths.h"
#include "firefox/prefs_file.h"
#include "firefox/running.h"
#include "platform/fs.h"

namespace velum {

namespace {

std::string keptPath(const std::string& profilePath) {
  return JoinPaths(profilePath, kKeptPrefsFile);
}

bool exists(const std::string& path) {
  auto kind = LstatPath(path);
  return !kind.ok() || *kind != FileKind::Missing;
}

// The file's text, or nothing when it does not exist.
Result<std::optional<std::string>> readIfThere(const std::string& path) {
  if (!exists(path)) return std::optional<std::string>();
  auto text = ReadRegularFile(path, kMaxPrefsFileBytes);
  if (!text.ok()) return text.error();
  return std::optional<std::string>(std::move(*text));
}

// {"prefs": {"NAME": "VALUE AS IN PREFS.JS" or null when absent}}
std::string encode(const PrefValues& values) {
  nlohmann::ordered_json prefs = nlohmann::ordered_json::object();
  for (const auto& [name, value] : values) {
    prefs[name] = value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json(nullptr);
  }
  nlohmann::ordered_json doc;
  doc["prefs"] = prefs;
  return doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

Result<PrefValues> decode(const std::string& text) {
  PrefValues values;
  try {
    nlohmann::json doc = nlohmann::json::parse(text);
    const nlohmann::json& prefs = doc.at("prefs");
    if (!prefs.is_object()) return Error("\"prefs\" is not an object");
    for (const auto& [name, value] : prefs.items()) {
      if (value.is_null()) {
        values[name] = std::nullopt;
      } else if (value.is_string()) {
        values[name] = value.get<std::string>();
      } else {
        return Errorf("the value of %q is neither text nor null", name);
      }
    }
  } catch (const nlohmann::json::exception& e) {
    return Error(e.what());
  }
  return values;
}

// prefs.js may be a link to a file kept elsewhere: that file is replaced,
// and the link stays.
std::string prefsTarget(const std::string& profilePath) {
  std::string path = JoinPaths(profilePath, "prefs.js");
  auto target = RealPath(path);
  return target.ok() ? *target : path;
}

Status writeKept(const std::string& profilePath, const PrefValues& values) {
  if (values.empty()) return RemoveAll(keptPath(profilePath));
  return AtomicWriteFile(keptPath(profilePath), encode(values), 0600);
}

// prefs.js as it is; nothing when the profile has none.
Result<std::optional<std::string>> readPrefs(const std::string& profilePath) {
  return readIfThere(JoinPaths(profilePath, "prefs.js"));
}

}  // namespace

bool HasKeptPrefs(const std::string& profilePath) {
  return exists(keptPath(profilePath));
}

Result<PrefValues> ReadKeptPrefs(const std::string& profilePath) {
  auto text = readIfThere(keptPath(profilePath));
  if (!text.ok()) return Errorf("couldn't read %s: %w", keptPath(profilePath), text.error());
  if (!*text) return PrefValues();
  auto values = decode(**text);
  if (!values.ok()) return Errorf("couldn't read %s: %w", keptPath(profilePath), values.error());
  return values;
}

Result<std::set<std::string>> PrefsSetBy(const std::string& userJSPath) {
  auto text = readIfThere(userJSPath);
  if (!text.ok()) return Errorf("couldn't read %s: %w", userJSPath, text.error());
  std::set<std::string> names;
  if (!*text) return names;
  for (const PrefCall& call : PrefCalls(**text)) names.insert(call.name);
  return names;
}

Status KeepPrefs(const std::string& profilePath, const std::set<std::string>& names) {
  auto kept = ReadKeptPrefs(profilePath);
  if (!kept.ok()) return kept.error();
  std::vector<std::string> fresh;
  for (const std::string& name : names) {
    if (!kept->contains(name)) fresh.push_back(name);
  }
  if (fresh.empty()) return {};

  auto prefs = readPrefs(profilePath);
  if (!prefs.ok()) return Errorf("while keeping the preferences: %w", prefs.error());
  for (auto& [name, value] : PrefValuesOf(prefs->value_or(""), fresh)) (*kept)[name] = value;
  if (Status s = writeKept(profilePath, *kept); !s.ok()) {
    return Errorf("while keeping the preferences: %w", s.error());
  }
  return {};
}

Result<PrefsPutBack> PlanPrefsPutBack(const std::string& profilePath,
                                      const std::set<std::string>& stillSet) {
  auto kept = ReadKeptPrefs(profilePath);
  if (!kept.ok()) return kept.error();
  PrefsPutBack plan;
  PrefValues changes;
  for (const auto& [name, value] : *kept) {
    if (stillSet.contains(name)) {
      plan.remaining[name] = value;
    } else {
      changes[name] = value;
      plan.keptChanges = true;
    }
  }
  auto prefs = readPrefs(profilePath);
  if (!prefs.ok()) return Errorf("couldn't read prefs.js: %w", prefs.error());
  plan.prefsExists = prefs->has_value();
  plan.before = prefs->value_or("");
  // Firefox makes prefs.js at its first start; without one there is nothing
  // to put back.
  plan.after = plan.prefsExists && !changes.empty() ? EditPrefs(plan.before, changes) : plan.before;
  return plan;
}

Status CheckPrefsCanBePutBack(const std::string& profilePath, const PrefsPutBack& plan) {
  if (plan.changesPrefs() && FirefoxHoldsProfile(profilePath)) {
    return Errorf(
        "Firefox is running with profile %s; close Firefox first, so that velum can put back "
        "the preferences the theme changed in prefs.js (nothing was changed in that profile)",
        BaseName(profilePath));
  }
  return {};
}

Status ApplyPrefsPutBack(const std::string& profilePath, const PrefsPutBack& plan) {
  if (Status s = CheckPrefsCanBePutBack(profilePath, plan); !s.ok()) return s;
  if (plan.changesPrefs()) {
    if (Status s = AtomicWriteFile(prefsTarget(profilePath), plan.after, 0600); !s.ok()) {
      return Errorf("while putting back the preferences in prefs.js: %w", s.error());
    }
  }
  if (plan.keptChanges) {
    if (Status s = writeKept(profilePath, plan.remaining); !s.ok()) {
      return Errorf("while updating %s: %w", keptPath(profilePath), s.error());
    }
  }
  return {};
}

Status PutKeptPrefsBack(const std::string& profilePath) {
  auto plan = PlanPrefsPutBack(profilePath, {});
  if (!plan.ok()) return plan.error();
  return ApplyPrefsPutBack(profilePath, *plan);
}

Status CheckPrefsForInstall(const std::string& profilePath, const std::set<std::string>& names) {
  auto plan = PlanPrefsPutBack(profilePath, names);
  if (!plan.ok()) return plan.error();
  return CheckPrefsCanBePutBack(profilePath, *plan);
}

Status UpdatePrefsForInstall(const std::string& profilePath, const std::set<std::string>& names) {
  if (Status s = KeepPrefs(profilePath, names); !s.ok()) return s;
  auto plan = PlanPrefsPutBack(profilePath, names);
  if (!plan.ok()) return plan.error();
  return ApplyPrefsPutBack(profilePath, *plan);
}

Result<PrefsSnapshot> SnapshotPrefs(const std::string& profilePath) {
  PrefsSnapshot snapshot;
  auto prefs = readPrefs(profilePath);
  if (!prefs.ok()) return Errorf("couldn't read prefs.js: %w", prefs.error());
  auto kept = readIfThere(keptPath(profilePath));
  if (!kept.ok()) return Errorf("couldn't read %s: %w", keptPath(profilePath), kept.error());
  return PrefsSnapshot{std::move(*prefs), std::move(*kept)};
}

Status RestorePrefsSnapshot(const std::string& profilePath, const PrefsSnapshot& snapshot) {
  Status first;
  auto put = [&](const std::string& path, const std::optional<std::string>& was) {
    auto now = readIfThere(path);
    if (now.ok() && *now == was) return;
    Status s = was ? AtomicWriteFile(path, *was, 0600) : RemoveAll(path);
    if (first.ok()) first = s;
  };
  put(prefsTarget(profilePath), snapshot.prefs);
  put(keptPath(profilePath), snapshot.kept);
  return first;
}

}  // namespace velum
