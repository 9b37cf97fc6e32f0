// A theme's variants: the manifest as one of its variants makes it.
#pragma once

#include "theme/manifest.h"

namespace velum {

struct VariantFlags {
  bool switchBranch = false;  // the variant names a branch
  bool reDownload = false;    // the variant names a repository
};

struct VariantApplied {
  Manifest manifest;
  VariantFlags flags;
};

// The manifest specialised to a variant.
VariantApplied WithVariant(const Manifest& manifest, const Variant& variant);

}  // namespace velum
