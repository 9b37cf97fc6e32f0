#include "install/glob.h"

#include <algorithm>
#include <cerrno>
#include <unordered_set>
#include <utility>

#include "base/paths.h"
#include "base/text.h"
#include "platform/fs.h"

namespace velum {

namespace {

// One piece of a pattern element.
struct Node {
  enum class Kind { Literal, One, Star, Class, Alternatives };
  Kind kind = Kind::Literal;
  std::string literal;                                // Literal
  bool negated = false;                               // Class
  std::vector<std::pair<char32_t, char32_t>> ranges;  // Class
  std::vector<std::vector<Node>> alternatives;        // Alternatives
};
using Sequence = std::vector<Node>;

Node makeNode(Node::Kind kind) {
  Node n;
  n.kind = kind;
  return n;
}

// The code point at s[i] and its length; an invalid byte counts as one
// character of its own.
std::pair<char32_t, size_t> runeAt(std::string_view s, size_t i) {
  auto [r, n] = DecodeRune(s, i);
  if (n == 0) return {0xFFFD, 1};
  return {r, n};
}

class ElementParser {
 public:
  explicit ElementParser(std::string_view text) : p_(text) {}

  // Parses the whole element; false when it is malformed.
  bool parse(Sequence& out) { return parseSequence(out, false) && i_ == p_.size(); }

 private:
  bool parseSequence(Sequence& out, bool inBraces) {
    while (i_ < p_.size()) {
      char c = p_[i_];
      if (inBraces && (c == ',' || c == '}')) return true;
      switch (c) {
        case '\\':
          if (i_ + 1 >= p_.size()) return false;
          appendLiteral(out, p_.substr(i_ + 1, 1));
          i_ += 2;
          break;
        case '*':
          if (out.empty() || out.back().kind != Node::Kind::Star) {
            out.push_back(makeNode(Node::Kind::Star));
          }
          ++i_;
          break;
        case '?':
          out.push_back(makeNode(Node::Kind::One));
          ++i_;
          break;
        case '[':
          if (!parseClass(out)) return false;
          break;
        case '{':
          if (!parseAlternatives(out)) return false;
          break;
        default: appendLiteral(out, p_.substr(i_, 1)); ++i_;
      }
    }
    return !inBraces;  // braces left open
  }

  // One character of a class, possibly escaped; "-" and "]" must be escaped.
  bool classChar(char32_t& r) {
    if (i_ >= p_.size()) return false;
    if (p_[i_] == '-' || p_[i_] == ']') return false;
    if (p_[i_] == '\\') {
      ++i_;
      if (i_ >= p_.size()) return false;
    }
    auto [cp, n] = runeAt(p_, i_);
    r = cp;
    i_ += n;
    return true;
  }

  bool parseClass(Sequence& out) {
    Node node = makeNode(Node::Kind::Class);
    ++i_;  // [
    if (i_ < p_.size() && p_[i_] == '^') {
      node.negated = true;
      ++i_;
    }
    while (true) {
      if (i_ >= p_.size()) return false;
      if (p_[i_] == ']' && !node.ranges.empty()) {
        ++i_;
        break;
      }
      char32_t lo = 0;
      if (!classChar(lo)) return false;
      char32_t hi = lo;
      if (i_ < p_.size() && p_[i_] == '-') {
        ++i_;
        if (!classChar(hi)) return false;
      }
      node.ranges.emplace_back(lo, hi);
    }
    out.push_back(std::move(node));
    return true;
  }

  bool parseAlternatives(Sequence& out) {
    Node node = makeNode(Node::Kind::Alternatives);
    ++i_;  // {
    while (true) {
      Sequence alt;
      if (!parseSequence(alt, true)) return false;
      if (i_ >= p_.size()) return false;
      node.alternatives.push_back(std::move(alt));
      if (p_[i_++] == '}') break;  // else ','
    }
    out.push_back(std::move(node));
    return true;
  }

  static void appendLiteral(Sequence& out, std::string_view text) {
    if (out.empty() || out.back().kind != Node::Kind::Literal) {
      out.push_back(makeNode(Node::Kind::Literal));
    }
    out.back().literal.append(text);
  }

  std::string_view p_;
  size_t i_ = 0;
};

// What follows an alternative: the rest of the enclosing sequence.
struct Continuation {
  const Sequence* seq;
  size_t index;
  const Continuation* next;
};

bool matchSequence(const Sequence& seq, size_t k, std::string_view name, size_t pos,
                   const Continuation* next) {
  while (k < seq.size()) {
    const Node& node = seq[k];
    switch (node.kind) {
      case Node::Kind::Literal:
        if (name.substr(pos, node.literal.size()) != node.literal) return false;
        pos += node.literal.size();
        break;
      case Node::Kind::One:
        if (pos >= name.size()) return false;
        pos += runeAt(name, pos).second;
        break;
      case Node::Kind::Class: {
        if (pos >= name.size()) return false;
        auto [r, n] = runeAt(name, pos);
        bool in = std::any_of(node.ranges.begin(), node.ranges.end(), [r = r](const auto& range) {
          return range.first <= r && r <= range.second;
        });
        if (in == node.negated) return false;
        pos += n;
        break;
      }
      case Node::Kind::Star:
        if (k + 1 == seq.size() && next == nullptr) return true;
        for (size_t p = pos;; p += runeAt(name, p).second) {
          if (matchSequence(seq, k + 1, name, p, next)) return true;
          if (p >= name.size()) return false;
        }
      case Node::Kind::Alternatives: {
        Continuation rest{&seq, k + 1, next};
        for (const auto& alt : node.alternatives) {
          if (matchSequence(alt, 0, name, pos, &rest)) return true;
        }
        return false;
      }
    }
    ++k;
  }
  if (next != nullptr) return matchSequence(*next->seq, next->index, name, pos, next->next);
  return pos == name.size();
}

struct Component {
  enum class Kind { Literal, Pattern, DoubleStar };
  Kind kind = Kind::Literal;
  std::string literal;  // Literal: the name, unescaped
  Sequence seq;         // Pattern
};

Result<std::vector<Component>> parsePattern(std::string_view pattern) {
  std::vector<Component> comps;
  for (const auto& text : Split(pattern, "/")) {
    if (text.empty()) continue;
    Component c;
    if (text == "**") {
      // "**/**" matches what "**" matches; walking both would multiply the
      // work with every repetition.
      if (!comps.empty() && comps.back().kind == Component::Kind::DoubleStar) continue;
      c.kind = Component::Kind::DoubleStar;
      comps.push_back(std::move(c));
      continue;
    }
    if (!ElementParser(text).parse(c.seq)) return Error(std::string(kBadGlobPattern));
    bool literal = c.seq.empty() || (c.seq.size() == 1 && c.seq[0].kind == Node::Kind::Literal);
    if (literal) {
      c.kind = Component::Kind::Literal;
      c.literal = c.seq.empty() ? std::string() : c.seq[0].literal;
      c.seq.clear();
    } else {
      c.kind = Component::Kind::Pattern;
    }
    comps.push_back(std::move(c));
  }
  return comps;
}

std::string joinName(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  if (dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

struct Entry {
  std::string name;
  bool isDir = false;
  bool isLink = false;
};

// A folder's entries in ascending name order; links to nothing are left out.
std::vector<Entry> listEntries(const std::string& dir) {
  std::vector<Entry> entries;
  Result<std::vector<std::string>> names = ListDir(dir.empty() ? "." : dir);
  if (!names.ok()) return entries;
  for (std::string& name : *names) {
    std::string path = joinName(dir, name);
    // A file or folder that is no link is told by one look; a link is
    // looked at again, through it.
    Result<FileKind> kind = LstatPath(path);
    if (kind.ok() && (*kind == FileKind::File || *kind == FileKind::Directory)) {
      entries.push_back({std::move(name), *kind == FileKind::Directory, false});
      continue;
    }
    kind = StatPath(path);
    // An entry deeper than the system's path limit is yielded as it is,
    // for the caller to report: it cannot be looked at.
    if (!kind.ok() && kind.error().code() == ENAMETOOLONG) {
      entries.push_back({std::move(name), false, false});
      continue;
    }
    if (!kind.ok() || *kind == FileKind::Missing) continue;
    entries.push_back({std::move(name), *kind == FileKind::Directory, IsSymlink(path)});
  }
  return entries;
}

// The path with every symbolic link resolved, "" standing for the current
// folder.
Result<std::string> realPath(const std::string& path) {
  return RealPath(path.empty() ? "." : path);
}

class Walker {
 public:
  Walker(std::vector<Component> comps, std::string linkRoot)
      : comps_(std::move(comps)), linkRoot_(std::move(linkRoot)) {}

  void expand(const std::string& path, size_t ci) {
    if (ci == comps_.size()) {
      Result<FileKind> kind = StatPath(path.empty() ? "." : path);
      if (kind.ok() && *kind != FileKind::Missing) {
        out_.push_back({path, *kind == FileKind::Directory});
      }
      return;
    }
    const Component& comp = comps_[ci];
    switch (comp.kind) {
      case Component::Kind::Literal:
        // An escaped "\." or "\.." names no entry of the folder: it must not
        // climb out of it.
        if (comp.literal == "." || comp.literal == "..") return;
        expand(joinName(path, comp.literal), ci + 1);
        return;
      case Component::Kind::Pattern: {
        bool last = ci + 1 == comps_.size();
        for (const auto& e : listEntries(path)) {
          if (!matchSequence(comp.seq, 0, e.name, 0, nullptr)) continue;
          std::string p = joinName(path, e.name);
          if (last) {
            out_.push_back({std::move(p), e.isDir});
          } else if (e.isDir) {
            expand(p, ci + 1);
          }
        }
        return;
      }
      case Component::Kind::DoubleStar: {
        Result<std::string> real = realPath(path);
        if (!real.ok()) return;
        walked_.insert(walkKey(ci, *real));
        doubleStar(path, *real, ci);
        return;
      }
    }
  }

  std::vector<GlobMatch> take() { return std::move(out_); }

 private:
  // "**" at comps_[ci] standing for `path` and everything below it. Each
  // real folder is walked once: a link back into a folder being walked is
  // not followed round and round, and links that double up do not multiply
  // the work.
  void doubleStar(const std::string& path, const std::string& real, size_t ci) {
    // (Each "**" of the pattern walks on its own.)
    bool last = ci + 1 == comps_.size();
    for (const auto& e : listEntries(path)) {
      std::string p = joinName(path, e.name);
      if (last) out_.push_back({p, e.isDir});
      if (!e.isDir) continue;
      std::string childReal;
      if (e.isLink) {
        Result<std::string> real = realPath(p);
        if (!real.ok()) continue;
        childReal = std::move(*real);
        if (!linkRoot_.empty() && !IsInsidePath(childReal, linkRoot_)) continue;
      } else {
        childReal = joinName(real, e.name);
      }
      if (!walked_.insert(walkKey(ci, childReal)).second) continue;
      doubleStar(p, childReal, ci);
    }
    if (!last) expand(path, ci + 1);
  }

  static std::string walkKey(size_t ci, const std::string& real) {
    return std::to_string(ci) + ":" + real;
  }

  std::vector<Component> comps_;
  std::string linkRoot_;  // real path; empty: links are followed anywhere
  std::unordered_set<std::string> walked_;
  std::vector<GlobMatch> out_;
};

}  // namespace

Result<bool> MatchGlobElement(std::string_view pattern, std::string_view name) {
  Sequence seq;
  if (!ElementParser(pattern).parse(seq)) return Error(std::string(kBadGlobPattern));
  return matchSequence(seq, 0, name, 0, nullptr);
}

Status ValidateGlob(std::string_view pattern) {
  auto comps = parsePattern(pattern);
  if (!comps.ok()) return comps.error();
  return {};
}

Result<std::vector<GlobMatch>> GlobEntries(const std::string& pattern,
                                           const std::string& linkRoot) {
  auto comps = parsePattern(pattern);
  if (!comps.ok()) return comps.error();
  if (pattern.empty()) return std::vector<GlobMatch>{};
  std::string realRoot;
  if (!linkRoot.empty()) {
    Result<std::string> real = realPath(linkRoot);
    realRoot = real.ok() ? *real : CleanPath(linkRoot);
  }
  Walker walker(std::move(*comps), std::move(realRoot));
  walker.expand(!pattern.empty() && pattern[0] == '/' ? "/" : "", 0);
  return walker.take();
}

Result<std::vector<GlobMatch>> GlobEntriesUnder(const std::string& folder,
                                                const std::string& pattern,
                                                const std::string& linkRoot) {
  auto comps = parsePattern(pattern);
  if (!comps.ok()) return comps.error();
  std::string realRoot;
  if (!linkRoot.empty()) {
    Result<std::string> real = realPath(linkRoot);
    realRoot = real.ok() ? *real : CleanPath(linkRoot);
  }
  Walker walker(std::move(*comps), std::move(realRoot));
  walker.expand(folder, 0);
  return walker.take();
}

Result<std::vector<std::string>> Glob(const std::string& pattern, const std::string& linkRoot) {
  auto matches = GlobEntries(pattern, linkRoot);
  if (!matches.ok()) return matches.error();
  std::vector<std::string> paths;
  paths.reserve(matches->size());
  for (auto& m : *matches) paths.push_back(std::move(m.path));
  return paths;
}

std::string EscapeGlob(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '*' || c == '?' || c == '[' || c == ']' || c == '{' || c == '}' || c == '\\')
      out += '\\';
    out += c;
  }
  return out;
}

}  // namespace velum
