#include "state/install_record.h"

#include <yaml-cpp/yaml.h>

#include <string_view>
#include <utility>
#include <vector>

#include "base/paths.h"
#include "base/sha1.h"
#include "platform/fs.h"
#include "state/dirs.h"
#include "state/simple_yaml.h"
#include "state/yaml_writer.h"

namespace velum {

namespace {

// Records are small; a larger file is not one.
constexpr size_t kMaxRecordBytes = 16 << 20;
constexpr FileMode kRecordMode = 0644;

// The text fields, by key, in the order written.
constexpr std::pair<std::string_view, std::string InstallRecord::*> kFields[] = {
    {"theme", &InstallRecord::theme},
    {"variant", &InstallRecord::variant},
    {"installed at", &InstallRecord::installedAt},
    {"address", &InstallRecord::address},
    {"branch", &InstallRecord::branch},
    {"commit", &InstallRecord::commit},
    {"committed", &InstallRecord::committed},
    {"pinned", &InstallRecord::pinned},
    {"firefox", &InstallRecord::firefox},
    {"revisions", &InstallRecord::revisions},
    {"revision", &InstallRecord::revision},
    {"revision reason", &InstallRecord::revisionReason},
    {"source", &InstallRecord::source},
    {"stamped at", &InstallRecord::stampedAt},
};

}  // namespace

std::string EncodeInstallRecord(const InstallRecord& record) {
  std::vector<YamlEntry> entries;
  for (const auto& [key, field] : kFields) {
    if (!(record.*field).empty())
      entries.push_back({.key = std::string(key), .text = record.*field});
  }
  YamlEntry files{.key = "files", .nested = true};
  files.mapping.assign(record.files.begin(), record.files.end());
  if (files.mapping.empty()) {
    files = {.key = "files", .text = ""};
  }
  entries.push_back(std::move(files));
  if (!record.pendingFiles.empty()) {
    YamlEntry pending{.key = "pending files", .nested = true};
    pending.mapping.assign(record.pendingFiles.begin(), record.pendingFiles.end());
    entries.push_back(std::move(pending));
  }
  if (!record.fileStamps.empty()) {
    YamlEntry stamps{.key = "file stamps", .nested = true};
    stamps.mapping.assign(record.fileStamps.begin(), record.fileStamps.end());
    entries.push_back(std::move(stamps));
  }
  return WriteYamlEntries(entries);
}

namespace {

// DecodeInstallRecord for a record in the simple form; nothing for any
// other text, which the general parser then reads.
std::optional<std::optional<InstallRecord>> decodeSimple(const std::string& text) {
  auto mapping = ReadSimpleMapping(text);
  if (!mapping) return std::nullopt;
  InstallRecord record;
  for (const auto& [key, field] : kFields) {
    auto found = mapping->texts.find(std::string(key));
    if (found != mapping->texts.end()) record.*field = found->second;
  }
  if (record.theme.empty()) return std::optional<InstallRecord>();
  for (const auto& [key, into] :
       {std::pair{"files", &record.files}, std::pair{"pending files", &record.pendingFiles},
        std::pair{"file stamps", &record.fileStamps}}) {
    auto found = mapping->nested.find(key);
    if (found != mapping->nested.end()) *into = std::move(found->second);
  }
  return std::optional<InstallRecord>(std::move(record));
}

}  // namespace

std::optional<InstallRecord> DecodeInstallRecord(const std::string& text) {
  // The records velum writes itself are read without the general parser,
  // which costs much more for a theme of many files.
  if (auto simple = decodeSimple(text)) return std::move(*simple);
  return DecodeInstallRecordGeneral(text);
}

std::optional<InstallRecord> DecodeInstallRecordGeneral(const std::string& text) {
  InstallRecord record;
  try {
    YAML::Node root = YAML::Load(text);
    if (!root.IsMap()) return std::nullopt;
    for (const auto& [key, field] : kFields) {
      YAML::Node value = root[std::string(key)];
      if (value && value.IsScalar()) record.*field = value.Scalar();
    }
    if (record.theme.empty()) return std::nullopt;
    auto readFiles = [&](const char* key, std::map<std::string, std::string>& into) {
      YAML::Node files = root[key];
      if (!files || !files.IsMap()) return;
      for (const auto& entry : files) {
        if (entry.first.IsScalar() && entry.second.IsScalar()) {
          into[entry.first.Scalar()] = entry.second.Scalar();
        }
      }
    };
    readFiles("files", record.files);
    readFiles("pending files", record.pendingFiles);
    readFiles("file stamps", record.fileStamps);
  } catch (const YAML::Exception&) {
    return std::nullopt;
  }
  return record;
}

std::string InstallRecordPath(const std::string& profileKey) {
  // A profile's path cannot be a file name: its folder name and a digest of
  // the whole path are.
  if (IsAbsolutePath(profileKey)) {
    std::string name = BaseName(profileKey) + "-" + Sha1Hex(Sha1(profileKey)).substr(0, 12);
    return ConfigDir({"installed", name + ".yaml"});
  }
  return ConfigDir({"installed", profileKey + ".yaml"});
}

Status WriteInstallRecord(const std::string& profileFullName, const InstallRecord& record) {
  std::string path = InstallRecordPath(profileFullName);
  if (Status made = MakeDirs(ConfigDir({"installed"}), 0777); !made.ok()) return made;
  return AtomicWriteFile(path, EncodeInstallRecord(record), kRecordMode);
}

Result<AtomicFile> InstallRecordFile(const std::string& profileFullName,
                                     const InstallRecord& record) {
  if (Status made = MakeDirs(ConfigDir({"installed"}), 0777); !made.ok()) return made.error();
  return AtomicFile{.path = InstallRecordPath(profileFullName),
                    .data = EncodeInstallRecord(record),
                    .mode = kRecordMode};
}

std::optional<InstallRecord> ReadInstallRecord(const std::string& profileFullName) {
  auto text = ReadRegularFile(InstallRecordPath(profileFullName), kMaxRecordBytes);
  if (!text.ok()) return std::nullopt;
  return DecodeInstallRecord(*text);
}

}  // namespace velum
