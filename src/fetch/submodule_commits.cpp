#include "fetch/submodule_commits.h"

#include "base/format.h"
#include "base/sha1.h"
#include "base/text.h"

namespace velum {

namespace {

Result<const GitObject*> objectOf(const std::map<std::string, GitObject>& objects,
                                  const std::string& id, GitObjectType type) {
  auto it = objects.find(id);
  if (it == objects.end()) return Errorf("the server sent no %s %s", GitObjectTypeName(type), id);
  if (it->second.type != type) {
    return Errorf("the object %s is a %s, not a %s", id, GitObjectTypeName(it->second.type),
                  GitObjectTypeName(type));
  }
  return &it->second;
}

}  // namespace

Result<std::vector<TreeEntry>> ParseTree(std::string_view data) {
  std::vector<TreeEntry> entries;
  size_t at = 0;
  while (at < data.size()) {
    size_t space = data.find(' ', at);
    size_t nul = space == std::string_view::npos ? space : data.find('\0', space);
    if (nul == std::string_view::npos || nul + 21 > data.size()) {
      return Error("a tree object is damaged");
    }
    TreeEntry e;
    e.mode = std::string(data.substr(at, space - at));
    e.name = std::string(data.substr(space + 1, nul - space - 1));
    if (e.mode.empty() || e.mode.find_first_not_of("01234567") != std::string::npos ||
        e.name.empty()) {
      return Error("a tree object is damaged");
    }
    Sha1Digest id;
    for (size_t i = 0; i < 20; ++i) id[i] = static_cast<uint8_t>(data[nul + 1 + i]);
    e.id = Sha1Hex(id);
    entries.push_back(std::move(e));
    at = nul + 21;
  }
  return entries;
}

Result<std::optional<std::string>> SubmoduleCommit(const std::map<std::string, GitObject>& objects,
                                    const std::string& commit, const std::string& path) {
  auto c = objectOf(objects, commit, GitObjectType::Commit);
  if (!c.ok()) return c.error();
  std::string_view text = (*c)->data;
  if (!text.starts_with("tree ") || text.size() < 45 || text[45] != '\n') {
    return Errorf("the commit %s names no tree", commit);
  }
  std::string tree(text.substr(5, 40));
  std::vector<std::string> parts = Split(path, "/");
  if (parts.size() > 1 && parts.back().empty()) parts.pop_back();
  for (size_t i = 0; i < parts.size(); ++i) {
    auto t = objectOf(objects, tree, GitObjectType::Tree);
    if (!t.ok()) return t.error();
    auto entries = ParseTree((*t)->data);
    if (!entries.ok()) return Errorf("%w (%s)", entries.error(), tree);
    const TreeEntry* found = nullptr;
    for (const TreeEntry& e : *entries) {
      if (e.name == parts[i]) found = &e;
    }
    bool last = i + 1 == parts.size();
    if (!found || (last && found->mode != "160000") || (!last && found->mode != "40000")) {
      return std::optional<std::string>();
    }
    if (last) return std::optional<std::string>(found->id);
    tree = found->id;
  }
  return std::optional<std::string>();
}

}  // namespace velum
