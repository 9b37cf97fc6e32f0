#include "theme/manifest_load.h"

#include <string_view>

#include "base/paths.h"
#include "base/text.h"
#include "base/visible.h"
#include "platform/fs.h"
#include "theme/theme_name.h"
#include "theme/version_warning.h"
#include "theme/yaml_quick.h"
#include "theme/yaml_tree.h"
#include "theme/yaml_values.h"

namespace velum {

namespace {

// The variant name of a manifest with no variant chosen.
constexpr std::string_view kNoVariant = "_";

// Larger manifest files are refused unread.
constexpr size_t kMaxManifestBytes = 1 << 20;

// The text fields of a manifest and of a variant, by YAML key.
constexpr std::pair<std::string_view, std::string Manifest::*> kManifestTexts[] = {
    {"name", &Manifest::ExplicitName},
    {"description", &Manifest::Description},
    {"by", &Manifest::Author},
    {"firefox", &Manifest::FirefoxVersion},
    {"download", &Manifest::DownloadAt},
    {"branch", &Manifest::Branch},
    {"commit", &Manifest::Commit},
    {"tag", &Manifest::Tag},
    {"copy from", &Manifest::CopyFrom},
    {"userChrome", &Manifest::UserChrome},
    {"userContent", &Manifest::UserContent},
    {"user.js", &Manifest::UserJS},
    {"message", &Manifest::Message},
    {"unsupported", &Manifest::Unsupported},
    {"revisions", &Manifest::Revisions},
    {"default variant", &Manifest::DefaultVariant},
};

constexpr std::pair<std::string_view, std::string Variant::*> kVariantTexts[] = {
    {"name", &Variant::Name},
    {"message", &Variant::Message},
    {"repository", &Variant::Repository},
    {"branch", &Variant::Branch},
    {"commit", &Variant::Commit},
    {"tag", &Variant::Tag},
    {"copy from", &Variant::CopyFrom},
    {"userChrome", &Variant::UserChrome},
    {"userContent", &Variant::UserContent},
    {"user.js", &Variant::UserJS},
    {"description", &Variant::Description},
};

Status readText(const YamlNode& node, std::string& field) {
  Result<std::string> text = YamlText(node);
  if (!text.ok()) return text.error();
  field = std::move(*text);
  return {};
}

Status readTextList(const YamlNode& node, std::vector<std::string>& field) {
  Result<std::vector<std::string>> items = YamlTextList(node);
  if (!items.ok()) return items.error();
  field = std::move(*items);
  return {};
}

Status readRun(const YamlNode& node, RunCommands& run) {
  if (node.IsNull()) {
    run = {};
    return {};
  }
  if (!node.IsMap()) return YamlKindError(node, "run");
  for (size_t i = 0; i + 1 < node.items.size(); i += 2) {
    const YamlNode& entryKey = node.items[i];
    const YamlNode& entryValue = node.items[i + 1];
    if (!entryKey.IsScalar()) continue;
    const std::string& key = entryKey.scalar;
    if (key == "before") {
      if (Status s = readText(entryValue, run.Before); !s.ok()) return s;
    } else if (key == "after") {
      if (Status s = readText(entryValue, run.After); !s.ok()) return s;
    }
  }
  return {};
}

template <typename Record, size_t N>
bool findText(const std::pair<std::string_view, std::string Record::*> (&table)[N],
              const std::string& key, Record& record, std::string*& field) {
  for (const auto& [name, member] : table) {
    if (key == name) {
      field = &(record.*member);
      return true;
    }
  }
  return false;
}

Status readVariant(const YamlNode& node, Variant& variant) {
  if (node.IsNull()) {
    variant = {};
    return {};
  }
  if (!node.IsMap()) return YamlKindError(node, "variant");
  for (size_t i = 0; i + 1 < node.items.size(); i += 2) {
    const YamlNode& entryKey = node.items[i];
    const YamlNode& entryValue = node.items[i + 1];
    if (!entryKey.IsScalar()) continue;  // keys we do not know
    const std::string& key = entryKey.scalar;
    const YamlNode& value = entryValue;
    std::string* text = nullptr;
    Status s;
    if (findText(kVariantTexts, key, variant, text)) {
      s = readText(value, *text);
    } else if (key == "config") {
      s = YamlReadConfig(value, variant.config);
    } else if (key == "assets") {
      s = readTextList(value, variant.Assets);
    } else if (key == "addons") {
      s = readTextList(value, variant.Addons);
    } else if (key == "run") {
      s = readRun(value, variant.Run);
    }
    if (!s.ok()) return s;
  }
  return {};
}

Status readVariants(const YamlNode& node, std::map<std::string, Variant>& variants) {
  if (node.IsNull()) {
    variants.clear();
    return {};
  }
  if (!node.IsMap()) return YamlKindError(node, "map[string]variant");
  for (size_t i = 0; i + 1 < node.items.size(); i += 2) {
    const YamlNode& entryKey = node.items[i];
    const YamlNode& entryValue = node.items[i + 1];
    Result<std::string> key = YamlText(entryKey);
    if (!key.ok()) return key.error();
    Variant variant;
    if (Status s = readVariant(entryValue, variant); !s.ok()) return s;
    variants[*key] = std::move(variant);
  }
  return {};
}

// Fills the manifest from the document, field by field in the file's order;
// stops at the first value of the wrong kind.
Status readManifest(const YamlNode& root, Manifest& m) {
  if (root.IsNull()) return {};
  if (!root.IsMap()) return YamlKindError(root, "manifest");
  for (size_t i = 0; i + 1 < root.items.size(); i += 2) {
    const YamlNode& entryKey = root.items[i];
    const YamlNode& entryValue = root.items[i + 1];
    if (!entryKey.IsScalar()) continue;  // keys we do not know
    const std::string& key = entryKey.scalar;
    const YamlNode& value = entryValue;
    std::string* text = nullptr;
    Status s;
    if (findText(kManifestTexts, key, m, text)) {
      s = readText(value, *text);
    } else if (key == "velum") {
      Result<int64_t> version = YamlInteger(value);
      if (version.ok()) m.VelumVersion = *version;
      if (!version.ok()) s = version.error();
    } else if (key == "variants") {
      s = readVariants(value, m.Variants);
    } else if (key == "os") {
      s = YamlReadTextMap(value, m.OSNames);
    } else if (key == "config") {
      s = YamlReadConfig(value, m.config);
    } else if (key == "assets") {
      s = readTextList(value, m.Assets);
    } else if (key == "addons") {
      s = readTextList(value, m.Addons);
    } else if (key == "run") {
      s = readRun(value, m.Run);
    }
    if (!s.ok()) return s;
  }
  return {};
}

// Reads the text into the manifest. The quick reader's tree is used when it
// reads cleanly; any failure is reported from the general reader's, so that
// messages and line numbers are always the same. `m` starts at the defaults.
Status parseManifest(const std::string& text, Manifest& m) {
  if (std::optional<YamlNode> quick = ParseYamlQuick(text)) {
    if (readManifest(*quick, m).ok()) return {};
    m = DefaultManifest();
  }
  Result<YamlNode> root = ParseYamlGeneral(text);
  if (!root.ok()) return root.error();
  return readManifest(*root, m);
}

// A manifest is read only when it is a regular file of sensible size inside
// the folder that holds it (a link may lead elsewhere inside that folder),
// and holds UTF-8 text without NUL.
Result<std::string> readManifestFile(const std::string& path) {
  if (IsSymlink(path)) {
    Result<std::string> target = RealPath(path);
    if (!target.ok()) return target.error();
    Result<std::string> folder = RealPath(DirName(path));
    if (!folder.ok()) return folder.error();
    if (!IsInsidePath(*target, *folder)) {
      return Errorf("%s is a link leading out of %s", path, DirName(path));
    }
  }
  Result<std::string> text = ReadRegularFile(path, kMaxManifestBytes);
  if (!text.ok()) return text.error();
  if (text->find('\0') != std::string::npos) return Errorf("%s holds a NUL byte", path);
  for (size_t i = 0; i < text->size();) {
    auto [rune, length] = DecodeRune(*text, i);
    if (length == 0) return Errorf("%s is not valid UTF-8 text (byte %d)", path, i + 1);
    i += length;
  }
  return text;
}

// Theme and variant names also must not be the cache's own folders.
bool validThemeName(const std::string& name) {
  // An empty name loads; the downloaders refuse to cache such a theme.
  return name.empty() || (name != ".download" && IsSafeName(name));
}

bool validVariantName(const std::string& name, bool inferred) {
  return name != kNoVariant && (inferred ? IsSafeNamePath(name) : IsSafeName(name));
}

}  // namespace

ManifestLoad LoadManifest(const std::string& path) {
  Result<std::string> text = readManifestFile(path);
  if (!text.ok()) return {Manifest{}, Errorf("while reading manifest %s: %w", path, text.error())};
  return LoadManifestText(std::move(*text), path);
}

ManifestLoad LoadManifestText(std::string text, const std::string& path, bool inferred) {
  ManifestLoad out{DefaultManifest(), std::nullopt};
  Manifest& m = out.manifest;
  Status parsed = parseManifest(text, m);
  m.Raw = std::move(text);

  WarnAboutManifestVersion(m.VelumVersion);

  std::string name = m.Name();
  if (!validThemeName(name)) {
    out.error = Errorf("invalid theme name %q", name);
    return out;
  }
  for (auto& [key, variant] : m.Variants) {
    if (!validVariantName(key, inferred)) {
      out.error = Errorf("invalid variant name %q", key);
      return out;
    }
    variant.Name = key;
  }
  if (!m.DefaultVariant.empty() && !m.Variants.contains(m.DefaultVariant)) {
    out.error =
        Errorf("the default variant %q is not one of the theme's variants", m.DefaultVariant);
    return out;
  }
  m.CurrentVariantName = std::string(kNoVariant);
  if (!parsed.ok()) {
    out.error = Errorf("while parsing manifest %s: %w", path, parsed.error());
    return out;
  }
  m.DownloadedTo = ThemeCacheDir(m);
  return out;
}

}  // namespace velum
