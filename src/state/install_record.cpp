#include "state/install_record.h"

#include <yaml-cpp/yaml.h>

#include <map>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include "base/paths.h"
#include "base/sha1.h"
#include "platform/fs.h"
#include "state/dirs.h"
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

bool asciiAlnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Text that reads the same as a YAML plain scalar on one line: letters,
// digits and "_./+-" with single spaces between words, beginning with a
// letter, a digit, "_" or "/", and none of the words that read as null.
bool simplePlain(std::string_view text) {
  if (text.empty() || text.back() == ' ') return false;
  char first = text.front();
  if (!asciiAlnum(first) && first != '_' && first != '/') {
    return false;
  }
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == ' ' && text[i - 1] == ' ') return false;
    if (!asciiAlnum(c) && c != '_' && c != '.' && c != '/' && c != '+' && c != '-' && c != ' ') {
      return false;
    }
  }
  return !YamlPlainIsNotText(std::string(text));
}

// A value: simple plain text, or simple text with ":" in double quotes.
std::optional<std::string> simpleValue(std::string_view text) {
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
    std::string_view inner = text.substr(1, text.size() - 2);
    for (char c : inner) {
      if (!asciiAlnum(c) && c != '_' && c != '.' && c != '/' && c != '+' && c != '-' && c != ':') {
        return std::nullopt;
      }
    }
    return std::string(inner);
  }
  if (!simplePlain(text)) return std::nullopt;
  return std::string(text);
}

// The mapping of a record written in the simple form velum writes (one
// "key: value" a line, nested mappings indented by two spaces, every key and
// value simple text as above), read without the general YAML parser;
// nothing when the text is in any other form. A key with a nested mapping
// maps to no text; a key with neither is left out, as YAML's null.
struct SimpleMapping {
  std::map<std::string, std::string> texts;
  std::map<std::string, std::map<std::string, std::string>> nested;
};

std::optional<SimpleMapping> readSimpleMapping(std::string_view text) {
  SimpleMapping out;
  std::set<std::string> keys;
  std::map<std::string, std::string>* open = nullptr;  // the nested mapping being read
  if (text.empty() || text.back() != '\n') return std::nullopt;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    std::string_view line = text.substr(at, end - at);
    at = end + 1;
    bool inner = line.starts_with("  ");
    if (inner) {
      if (!open) return std::nullopt;
      line.remove_prefix(2);
    } else {
      open = nullptr;
    }
    size_t colon = line.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    std::string_view key = line.substr(0, colon);
    std::string_view rest = line.substr(colon + 1);
    if (!simplePlain(key)) return std::nullopt;
    if (rest.empty() && !inner) {
      if (!keys.insert(std::string(key)).second) return std::nullopt;
      open = &out.nested[std::string(key)];
      continue;
    }
    if (!rest.starts_with(" ")) return std::nullopt;
    auto value = simpleValue(rest.substr(1));
    if (!value) return std::nullopt;
    if (inner) {
      if (!open->emplace(std::string(key), std::move(*value)).second) return std::nullopt;
    } else {
      if (!keys.insert(std::string(key)).second) return std::nullopt;
      out.texts[std::string(key)] = std::move(*value);
    }
  }
  // A key followed by nothing indented is null, not an empty mapping.
  std::erase_if(out.nested, [](const auto& entry) { return entry.second.empty(); });
  if (keys.empty()) return std::nullopt;
  return out;
}

// DecodeInstallRecord for a record in the simple form; nothing for any
// other text, which the general parser then reads.
std::optional<std::optional<InstallRecord>> decodeSimple(const std::string& text) {
  auto mapping = readSimpleMapping(text);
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
