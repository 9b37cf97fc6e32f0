#include "commands/status_json.h"

#include <nlohmann/json.hpp>

#include "fetch/remote_heads.h"

namespace velum {

namespace {

// Texts from themes and profiles may hold anything: the encoder replaces
// what is not UTF-8 rather than fail.
nlohmann::json textOrNull(const std::string& text) {
  if (text.empty()) return nullptr;
  return text;
}

template <typename T>
nlohmann::json optionalOrNull(const std::optional<T>& value) {
  if (!value) return nullptr;
  return *value;
}

}  // namespace

void FillRemoteState(StatusEntry& entry, bool offline,
                     const std::map<std::string, Result<std::string>>& listings) {
  if (!entry.installed) {
    entry.state = "unrecorded";
    return;
  }
  const InstallRecord& installed = *entry.installed;
  if (installed.commit.empty()) {
    entry.state = "unchecked";
  } else if (!installed.pinned.empty()) {
    entry.state = "pinned";
  } else if (offline) {
    entry.state = "unchecked";
  } else if (auto listing = listings.find(installed.address); listing == listings.end()) {
    entry.state = "unchecked";
  } else if (!listing->second.ok()) {
    entry.state = "unreachable";
    entry.remoteError = listing->second.error().text();
  } else {
    entry.remoteCommit = CommitInListing(*listing->second, installed.branch);
    if (entry.remoteCommit.empty()) {
      entry.state = "missing";
    } else {
      entry.state = entry.remoteCommit == installed.commit ? "current" : "behind";
    }
  }
}

std::string StatusJson(const std::vector<StatusEntry>& entries) {
  nlohmann::json profiles = nlohmann::json::array();
  for (const StatusEntry& e : entries) {
    const InstallRecord* in = e.installed ? &*e.installed : nullptr;
    nlohmann::json revision = nullptr;
    if (in != nullptr) revision = textOrNull(in->pinned.empty() ? in->branch : in->pinned);
    profiles.push_back({
        {"path", e.path},
        {"browser", e.browser},
        {"folder", e.folder},
        {"name", textOrNull(e.firefoxName)},
        {"theme", e.record.theme},
        {"theme_name", e.title},
        {"variant", textOrNull(e.record.variant)},
        {"address", in != nullptr ? textOrNull(in->address) : nullptr},
        {"branch", in != nullptr ? textOrNull(in->branch) : nullptr},
        {"revision", revision},
        {"commit", in != nullptr ? textOrNull(in->commit) : nullptr},
        {"installed_at", in != nullptr ? textOrNull(in->installedAt) : nullptr},
        {"firefox_version", textOrNull(e.firefoxVersion)},
        {"firefox_range", in != nullptr ? textOrNull(in->firefox) : nullptr},
        {"inside_range", optionalOrNull(e.insideRange)},
        {"state", e.state},
        {"remote_commit", textOrNull(e.remoteCommit)},
        {"remote_error", textOrNull(e.remoteError)},
        {"edited", optionalOrNull(e.edited)},
    });
  }
  nlohmann::json document = {{"profiles", profiles}};
  return document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

}  // namespace velum
