// Reading velum.yaml (and the catalog's manifests) into a Manifest.
#pragma once

#include <optional>
#include <string>

#include "base/error.h"
#include "theme/manifest.h"

namespace velum {

struct ManifestLoad {
  Manifest manifest;  // complete on success; what was read on failure
  std::optional<Error> error;
};

// Reads a manifest file.
ManifestLoad LoadManifest(const std::string& path);
// Reads a manifest from its text; `origin` names it in errors. A manifest
// inferred from a theme's folders may name its variants by folder paths
// ("themes/dark"); a written one may not.
ManifestLoad LoadManifestText(std::string text, const std::string& origin, bool inferred = false);

}  // namespace velum
