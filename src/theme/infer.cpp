#include "theme/infer.h"

#include <re2/re2.h>

#include <algorithm>
#include <set>

#include "base/format.h"
#include "base/paths.h"
#include "base/program_version.h"
#include "base/text.h"
#include "platform/fs.h"
#include "theme/manifest_load.h"

namespace velum {

namespace {

// The most of a stylesheet or of .gitmodules read to follow its imports or
// submodules; a larger one is passed over.
constexpr size_t kMaxStylesheetBytes = 64 << 20;
constexpr size_t kMaxGitmodulesBytes = 1 << 20;

constexpr size_t kMaxDepth = 32;  // deeper trees are not searched

// "a/b" from a folder "a" and a name "b"; the root folder is "".
std::string child(const std::string& folder, const std::string& name) {
  return folder.empty() ? name : folder + "/" + name;
}

size_t depthOf(const std::string& folder) {
  if (folder.empty()) return 0;
  return static_cast<size_t>(std::count(folder.begin(), folder.end(), '/')) + 1;
}

// The folders named by "path = ..." lines of the root's .gitmodules.
std::set<std::string> submodulePaths(const std::string& root) {
  std::set<std::string> paths;
  auto text = ReadRegularFile(JoinPaths(root, ".gitmodules"), kMaxGitmodulesBytes);
  if (!text.ok()) return paths;
  static const RE2 pathLine(R"(^\s*path\s*=\s*(.*?)\s*$)");
  for (const std::string& line : Split(*text, "\n")) {
    std::string path;
    if (RE2::FullMatch(line, pathLine, &path)) paths.insert(CleanPath(path));
  }
  return paths;
}

struct Walk {
  std::string root;
  std::set<std::string> submodules;
  std::vector<ChromeFolder> candidates;
  std::vector<std::string> userJS;
};

// A folder other than the root that holds a ".git" entry is a submodule (or
// another repository inside this one).
bool isSubmodule(const Walk& walk, const std::string& folder) {
  if (walk.submodules.contains(folder)) return true;
  auto kind = LstatPath(JoinPaths(walk.root, folder, ".git"));
  return kind.ok() && *kind != FileKind::Missing;
}

void walkFolder(Walk& walk, const std::string& folder) {
  if (depthOf(folder) > kMaxDepth) return;
  auto names = ListDir(JoinPaths(walk.root, folder));
  if (!names.ok()) return;
  ChromeFolder here{.folder = folder};
  for (const std::string& name : *names) {
    if (name.empty() || name[0] == '.') continue;
    std::string rel = child(folder, name);
    auto kind = LstatPath(JoinPaths(walk.root, rel));
    if (!kind.ok()) continue;
    if (*kind == FileKind::Directory) {
      if (!isSubmodule(walk, rel)) walkFolder(walk, rel);
      continue;
    }
    auto target = StatPath(JoinPaths(walk.root, rel));
    if (!target.ok() || *target != FileKind::File) continue;
    std::string lower = ToLowerSimple(name);
    if (lower == "userchrome.css" && (here.userChrome.empty() || name == "userChrome.css")) {
      here.userChrome = name;
    }
    if (lower == "usercontent.css" && (here.userContent.empty() || name == "userContent.css")) {
      here.userContent = name;
    }
    if (name == "user.js") walk.userJS.push_back(rel);
  }
  if (!here.userChrome.empty()) walk.candidates.push_back(std::move(here));
}

// The targets of the @import rules of a stylesheet.
std::vector<std::string> importsOf(const std::string& css) {
  static const RE2 importRule(R"re(@import\s+(?:url\(\s*)?["']?([^"')\s;]+))re");
  std::vector<std::string> out;
  re2::StringPiece input(css);
  std::string target;
  while (RE2::FindAndConsume(&input, importRule, &target)) out.push_back(target);
  return out;
}

bool isRootFile(const std::string& root, const std::string& name) {
  if (name.empty() || name[0] == '.' || name.find('/') != std::string::npos) return false;
  auto kind = StatPath(JoinPaths(root, name));
  return kind.ok() && *kind == FileKind::File;
}

// The files at the theme root that a variant folder's stylesheets import,
// directly or through other root files: installed next to them, they are
// found there.
std::vector<std::string> rootImports(const std::string& root, const ChromeFolder& variant) {
  std::set<std::string> found;
  std::vector<std::string> queue;
  for (const std::string& sheet : {variant.userChrome, variant.userContent}) {
    if (sheet.empty()) continue;
    auto css = ReadRegularFile(JoinPaths(root, variant.folder, sheet), kMaxStylesheetBytes);
    if (!css.ok()) continue;
    for (std::string target : importsOf(*css)) {
      while (target.starts_with("./")) target.erase(0, 2);
      if (target.starts_with("../") && depthOf(variant.folder) == 1) target.erase(0, 3);
      if (target.find("://") != std::string::npos) continue;
      auto kind = StatPath(JoinPaths(root, variant.folder, target));
      bool inFolder = kind.ok() && *kind == FileKind::File;
      if (!inFolder && isRootFile(root, target) && found.insert(target).second) {
        queue.push_back(target);
      }
    }
  }
  while (!queue.empty()) {
    std::string file = queue.back();
    queue.pop_back();
    auto css = ReadRegularFile(JoinPaths(root, file), kMaxStylesheetBytes);
    if (!css.ok()) continue;
    for (std::string target : importsOf(*css)) {
      while (target.starts_with("./")) target.erase(0, 2);
      if (isRootFile(root, target) && found.insert(target).second) queue.push_back(target);
    }
  }
  return {found.begin(), found.end()};
}

// Folder contents that the mirror copies: folders whose whole content is
// copied, as "folder/**", and single files. Paths with a component beginning
// with "." and submodules are left out; folders without files are skipped.
struct Mirror {
  bool hasFiles = false;
  bool clean = true;  // nothing below was left out
  std::vector<std::string> patterns;
};

std::string escapeGlob(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (std::string_view("*?[]{}\\").find(c) != std::string_view::npos) out += '\\';
    out += c;
  }
  return out;
}

Mirror mirrorFolder(const Walk& walk, const std::string& folder) {
  Mirror m;
  auto names = ListDir(JoinPaths(walk.root, folder));
  if (!names.ok()) return m;
  std::vector<std::string> patterns;
  for (const std::string& name : *names) {
    std::string rel = child(folder, name);
    if (name.empty() || name[0] == '.') {
      m.clean = false;
      continue;
    }
    auto kind = LstatPath(JoinPaths(walk.root, rel));
    if (!kind.ok()) continue;
    if (*kind == FileKind::Directory) {
      if (isSubmodule(walk, rel) || depthOf(rel) > kMaxDepth) {
        m.clean = false;
        continue;
      }
      Mirror sub = mirrorFolder(walk, rel);
      if (!sub.hasFiles) continue;
      m.hasFiles = true;
      if (sub.clean) {
        patterns.push_back(escapeGlob(rel) + "/**");
      } else {
        m.clean = false;
        patterns.insert(patterns.end(), sub.patterns.begin(), sub.patterns.end());
      }
      continue;
    }
    auto target = StatPath(JoinPaths(walk.root, rel));
    if (!target.ok() || *target != FileKind::File) {
      m.clean = false;
      continue;
    }
    m.hasFiles = true;
    patterns.push_back(escapeGlob(rel));
  }
  m.patterns = std::move(patterns);
  return m;
}

// The mirror of a chrome folder as asset patterns.
std::vector<std::string> mirrorPatterns(const std::string& root, const std::string& folder) {
  Walk walk{.root = root, .submodules = submodulePaths(root)};
  Mirror m = mirrorFolder(walk, folder);
  if (m.clean && m.hasFiles && !folder.empty()) return {escapeGlob(folder) + "/**"};
  return m.patterns;
}

std::string parentOf(const std::string& folder) {
  size_t slash = folder.rfind('/');
  return slash == std::string::npos ? std::string() : folder.substr(0, slash);
}

bool namedChrome(const std::string& folder) {
  return BaseName(folder) == "chrome";
}

// The folder named "chrome" that wins a tie: the only one so named, and the
// other tied folders its siblings. Folders named "chrome" below different
// parents are the chrome folders of different themes.
std::vector<ChromeFolder>::iterator chromeAmongSiblings(std::vector<ChromeFolder>& tied) {
  auto named = std::find_if(tied.begin(), tied.end(),
                            [](const ChromeFolder& c) { return namedChrome(c.folder); });
  if (named == tied.end()) return named;
  const std::string parent = parentOf(named->folder);
  for (const ChromeFolder& c : tied) {
    if (&c != &*named && (namedChrome(c.folder) || parentOf(c.folder) != parent)) return tied.end();
  }
  return named;
}

// A YAML double-quoted scalar.
std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    if (c == '\n') {
      out += "\\n";
      continue;
    }
    out += c;
  }
  return out + "\"";
}

constexpr size_t kMaxReadmeBytes = 1 << 20;
constexpr size_t kMostImportLines = 3;

constexpr char kAuthorHint[] =
    "If you are the theme's author: a velum.yaml that names its files lets velum install it "
    "(velum init writes one to start from).";

// The @import rules that the root's README shows, each once, in their order.
std::vector<std::string> readmeImports(const std::string& root) {
  std::vector<std::string> rules;
  auto names = ListDir(root);
  if (!names.ok()) return rules;
  static const RE2 rule(R"re((@import\s+(?:url\(|["'])[^;`\n]*;))re");
  for (const std::string& name : *names) {
    if (!ToLowerSimple(name).starts_with("readme")) continue;
    auto text = ReadRegularFile(JoinPaths(root, name), kMaxReadmeBytes);
    if (!text.ok()) continue;
    re2::StringPiece input(*text);
    std::string found;
    while (RE2::FindAndConsume(&input, rule, &found)) {
      found = TrimSpace(found);
      if (std::find(rules.begin(), rules.end(), found) == rules.end()) rules.push_back(found);
    }
    break;
  }
  return rules;
}

// A theme without a userChrome.css of its own. One whose README shows the
// @import line to write is a pack meant to be imported from the user's own
// stylesheet: that is what it expects, said as its README says it.
Error noUserChrome(const std::string& root, const std::string& display) {
  std::vector<std::string> imports = readmeImports(root);
  if (!imports.empty() && imports.size() <= kMostImportLines) {
    std::string lines;
    for (const auto& line : imports) lines += "\n    " + line;
    return Error(
        Sprintf("%s holds no userChrome.css of its own: it is meant to be imported from yours. Its "
                "README asks for %s in the profile's chrome/userChrome.css, with the theme's files "
                "where %s:%s\n\n%s",
                display, imports.size() == 1 ? "this line" : "these lines",
                imports.size() == 1 ? "the line points" : "the lines point", lines, kAuthorHint));
  }
  return Error(
      Sprintf("%s holds no userChrome.css, so velum can't tell which files make the theme.\n\n%s",
              display, kAuthorHint));
}

}  // namespace

std::string NameFromAddress(const std::string& address) {
  std::string text = address;
  while (text.size() > 1 && (text.back() == '/' || text.back() == PathSeparator())) text.pop_back();
  size_t slash = text.find_last_of(std::string("/:") + PathSeparator());
  std::string name = slash == std::string::npos ? text : text.substr(slash + 1);
  if (name.ends_with(".git") && name.size() > 4) name.resize(name.size() - 4);
  return name;
}

Result<ThemeLayout> InferLayout(const std::string& root, const std::string& display) {
  Walk walk{.root = root, .submodules = submodulePaths(root)};
  walkFolder(walk, "");
  if (walk.candidates.empty()) return noUserChrome(root, display);
  size_t shallowest = kMaxDepth + 1;
  for (const auto& c : walk.candidates) shallowest = std::min(shallowest, depthOf(c.folder));
  std::vector<ChromeFolder> tied;
  for (auto& c : walk.candidates) {
    if (depthOf(c.folder) == shallowest) tied.push_back(std::move(c));
  }
  std::sort(tied.begin(), tied.end(),
            [](const ChromeFolder& a, const ChromeFolder& b) { return a.folder < b.folder; });

  ThemeLayout layout;
  if (tied.size() == 1) {
    layout.chrome = std::move(tied[0]);
  } else if (auto named = chromeAmongSiblings(tied); named != tied.end()) {
    layout.chrome = std::move(*named);
  } else {
    // Several themes side by side (a collection, or one theme's styles):
    // each is a variant, and none is chosen here.
    for (auto& c : tied) c.rootFiles = rootImports(root, c);
    layout.variants = std::move(tied);
  }

  std::sort(walk.userJS.begin(), walk.userJS.end(), [](const std::string& a, const std::string& b) {
    size_t da = depthOf(a), db = depthOf(b);
    return da != db ? da < db : a < b;
  });
  if (!walk.userJS.empty()) layout.userJS = walk.userJS.front();
  return layout;
}

std::string InferredManifestText(const std::string& root, const ThemeLayout& layout,
                                 const std::string& name, const std::string& download) {
  std::string text = Sprintf("velum: %d\n\n", VersionMajor);
  text += "name: " + quoted(name) + "\n";
  text += "download: " + (download.empty() ? std::string("# TODO") : quoted(download)) + "\n\n";
  auto sheet = [](const std::string& folder, const std::string& file) {
    return file.empty() ? std::string() : child(folder, file);
  };
  auto assetList = [](const std::vector<std::string>& patterns, const std::string& indent) {
    std::string out;
    for (const auto& p : patterns) out += indent + "  - " + quoted(p) + "\n";
    return out;
  };
  if (layout.variants.empty()) {
    const ChromeFolder& c = layout.chrome;
    text += "userChrome: " + quoted(sheet(c.folder, c.userChrome)) + "\n";
    if (!c.userContent.empty())
      text += "userContent: " + quoted(sheet(c.folder, c.userContent)) + "\n";
    if (!layout.userJS.empty()) text += "user.js: " + quoted(layout.userJS) + "\n";
    if (!c.folder.empty()) text += "copy from: " + quoted(c.folder) + "\n";
    auto patterns = mirrorPatterns(root, c.folder);
    if (!patterns.empty()) text += "assets:\n" + assetList(patterns, "");
    return text;
  }
  // Variants: each folder's stylesheets become the profile's. A folder that
  // needs nothing from outside is the profile's chrome folder, like a single
  // chrome root; otherwise its files are copied below the chrome folder under
  // its own path, and the root files its stylesheets import land next to
  // them.
  if (!layout.userJS.empty()) text += "user.js: " + quoted(layout.userJS) + "\n";
  text += "variants:\n";
  std::vector<std::string> names = InferredVariantNames(layout);
  for (size_t i = 0; i < layout.variants.size(); ++i) {
    const ChromeFolder& v = layout.variants[i];
    text += "  " + quoted(names[i]) + ":\n";
    text += "    userChrome: " + quoted(sheet(v.folder, v.userChrome)) + "\n";
    if (!v.userContent.empty()) {
      text += "    userContent: " + quoted(sheet(v.folder, v.userContent)) + "\n";
    }
    if (v.rootFiles.empty()) text += "    copy from: " + quoted(v.folder) + "\n";
    std::vector<std::string> patterns = mirrorPatterns(root, v.folder);
    for (const auto& f : v.rootFiles) patterns.push_back(escapeGlob(f));
    if (!patterns.empty()) text += "    assets:\n" + assetList(patterns, "    ");
  }
  return text;
}

std::vector<std::string> InferredVariantNames(const ThemeLayout& layout) {
  std::vector<std::string> names;
  std::set<std::string> seen;
  // A theme of a collection keeps its files in a "chrome" folder of its
  // own: the folder above names it.
  for (const auto& v : layout.variants) {
    bool chrome = namedChrome(v.folder) && !parentOf(v.folder).empty();
    names.push_back(BaseName(chrome ? parentOf(v.folder) : v.folder));
    seen.insert(names.back());
  }
  if (seen.size() == names.size()) return names;
  names.clear();
  for (const auto& v : layout.variants) names.push_back(v.folder);
  return names;
}

std::string DescribeLayout(const ThemeLayout& layout) {
  std::string js =
      layout.userJS.empty() ? std::string("no user.js") : "user.js from " + layout.userJS;
  if (layout.variants.empty()) {
    std::string folder = layout.chrome.folder.empty() ? std::string("the theme's root folder")
                                                      : layout.chrome.folder + "/";
    return Sprintf("No velum.yaml: %s goes into the profile's chrome folder, %s", folder, js);
  }
  std::vector<std::string> names = InferredVariantNames(layout);
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string& folder = layout.variants[i].folder;
    if (names[i] != folder) names[i] += " from " + folder + "/";
  }
  return Sprintf("No velum.yaml: one variant per folder (%s), %s", Join(names, ", "), js);
}

Result<Manifest> InferredManifest(const std::string& root, const std::string& address) {
  auto layout = InferLayout(root, address);
  if (!layout.ok()) return layout.error();
  std::string name = NameFromAddress(address);
  ManifestLoad loaded = LoadManifestText(InferredManifestText(root, *layout, name, address),
                                         "inferred for " + address, true);
  if (loaded.error) return *loaded.error;
  loaded.manifest.Inferred = DescribeLayout(*layout);
  return loaded.manifest;
}

}  // namespace velum
