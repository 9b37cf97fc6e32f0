#include "fetch/ref_files.h"

#include "base/paths.h"
#include "base/text.h"
#include "platform/fs.h"

namespace velum {

namespace {

constexpr size_t kMaxRefFile = 4096;
constexpr size_t kMaxPackedRefs = 16 << 20;
constexpr int kMaxDepth = 16;

bool isObjectId(std::string_view text) {
  return (text.size() == 40 || text.size() == 64) &&
         text.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

bool underPrefix(const std::string& ref, const std::vector<std::string>& prefixes) {
  for (const std::string& prefix : prefixes) {
    if (ref.size() > prefix.size() && ref.starts_with(prefix) && ref[prefix.size()] == '/') {
      return true;
    }
  }
  return false;
}

// The loose references at and under `ref` (a folder or a file below .git),
// with their files' text; false for anything but folders and regular files.
bool readLoose(const std::string& git, const std::string& ref,
               std::map<std::string, std::string>& out, int depth) {
  if (depth > kMaxDepth) return false;
  const std::string path = JoinPaths(git, ref);
  auto kind = LstatPath(path);
  if (!kind.ok()) return false;
  if (*kind == FileKind::Missing) return true;
  if (*kind == FileKind::File) {
    auto text = ReadRegularFile(path, kMaxRefFile);
    if (!text.ok()) return false;
    out[ref] = TrimSpace(*text);
    return true;
  }
  if (*kind != FileKind::Directory) return false;
  auto names = ListDir(path);
  if (!names.ok()) return false;
  for (const std::string& name : *names) {
    // A lock or hidden file is no reference; git is asked what it makes of it.
    if (name.starts_with(".") || name.ends_with(".lock")) return false;
    if (!readLoose(git, ref + "/" + name, out, depth + 1)) return false;
  }
  return true;
}

}  // namespace

std::optional<std::map<std::string, std::string>> RefsFromFiles(
    const std::string& folder, const std::vector<std::string>& prefixes) {
  const std::string git = JoinPaths(folder, ".git");
  // Another reference store than packed-refs and loose files.
  if (auto table = LstatPath(JoinPaths(git, "reftable"));
      !table.ok() || *table != FileKind::Missing) {
    return std::nullopt;
  }
  std::map<std::string, std::string> values;
  auto packed = ReadRegularFile(JoinPaths(git, "packed-refs"), kMaxPackedRefs);
  if (packed.ok()) {
    for (const std::string& line : Split(*packed, "\n")) {
      if (line.empty() || line[0] == '#' || line[0] == '^') continue;
      size_t space = line.find(' ');
      if (space == std::string::npos || !isObjectId(line.substr(0, space))) return std::nullopt;
      values[line.substr(space + 1)] = line.substr(0, space);
    }
  } else if (!IsNotFound(packed.error())) {
    return std::nullopt;
  }
  // A loose file holds a reference's newer value than packed-refs.
  for (const std::string& prefix : prefixes) {
    if (!readLoose(git, prefix, values, 0)) return std::nullopt;
  }
  std::map<std::string, std::string> refs;
  for (const auto& [ref, value] : values) {
    if (!underPrefix(ref, prefixes)) continue;
    std::string object = value;
    if (object.starts_with("ref: ")) {
      // Only a target whose loose file was read too.
      auto target = values.find(object.substr(5));
      if (target == values.end() || !underPrefix(target->first, prefixes)) return std::nullopt;
      object = target->second;
    }
    if (!isObjectId(object)) return std::nullopt;
    refs[ref] = object;
  }
  return refs;
}

}  // namespace velum
