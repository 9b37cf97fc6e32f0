#include "theme/variant.h"

namespace velum {

namespace {

void takeIfSet(std::string& field, const std::string& value) {
  if (!value.empty()) field = value;
}

}  // namespace

VariantApplied WithVariant(const Manifest& manifest, const Variant& variant) {
  VariantApplied out{manifest, {}};
  Manifest& m = out.manifest;
  m.CurrentVariantName = variant.Name;
  takeIfSet(m.UserChrome, variant.UserChrome);
  takeIfSet(m.UserContent, variant.UserContent);
  takeIfSet(m.UserJS, variant.UserJS);
  takeIfSet(m.Message, variant.Message);
  if (!variant.Assets.empty()) m.Assets = variant.Assets;
  takeIfSet(m.DownloadAt, variant.Repository);
  takeIfSet(m.Branch, variant.Branch);
  takeIfSet(m.Commit, variant.Commit);
  takeIfSet(m.Tag, variant.Tag);
  takeIfSet(m.CopyFrom, variant.CopyFrom);
  takeIfSet(m.Run.Before, variant.Run.Before);
  takeIfSet(m.Run.After, variant.Run.After);
  for (const auto& [key, value] : variant.config) m.config[key] = value;

  out.flags.switchBranch = !variant.Branch.empty();
  out.flags.reDownload = !variant.Repository.empty();
  // A variant from another repository or branch lives in its own folder.
  if (out.flags.switchBranch || out.flags.reDownload) {
    m.DownloadedTo = ThemeCacheDir(m);
  }
  return out;
}

}  // namespace velum
