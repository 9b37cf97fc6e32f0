// A theme's manifest (velum.yaml): the model, its name and its folder in the
// cache.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/error.h"
#include "theme/config.h"

namespace velum {

struct RunCommands {
  std::string Before;  // run.before
  std::string After;   // run.after
};

struct Variant {
  std::string Name;                 // always the key under which it stands in Variants
  std::string Message;              // message
  std::string Repository;           // repository
  std::string Branch;               // branch
  std::string Commit;               // commit
  std::string Tag;                  // tag
  std::string CopyFrom;             // copy from
  Config config;                    // config (named in lower case: `Config` is the type)
  std::string UserChrome;           // userChrome
  std::string UserContent;          // userContent
  std::string UserJS;               // user.js
  std::vector<std::string> Assets;  // assets
  std::string Description;          // description
  std::vector<std::string> Addons;  // addons
  RunCommands Run;                  // run
};

struct Manifest {
  std::string CurrentVariantName;  // "_" after loading; the variant's name after WithVariant
  std::string Raw;                 // the file's whole text
  std::string DownloadedTo;        // the theme root
  std::string ExplicitName;        // name
  std::string Description;         // description
  std::string Author;              // by
  int64_t VelumVersion = 0;        // velum
  std::string FirefoxVersion;      // firefox (a constraint text)
  std::map<std::string, Variant> Variants;     // variants
  std::string DefaultVariant;                  // default variant: installed when none is chosen
  std::map<std::string, std::string> OSNames;  // os
  std::string DownloadAt;                      // download
  std::string Branch;                          // branch
  std::string Commit;                          // commit
  std::string Tag;                             // tag
  std::string CopyFrom;                        // copy from
  Config config;                               // config (named in lower case: `Config` is the type)
  std::string UserChrome;                      // userChrome
  std::string UserContent;                     // userContent
  std::string UserJS;                          // user.js
  std::vector<std::string> Assets;             // assets
  RunCommands Run;                             // run
  std::string Message;                         // message
  std::vector<std::string> Addons;             // addons
  std::string Unsupported;  // unsupported: why the theme can't work as a stylesheet theme
  std::string Revisions;    // revisions: its revision per Firefox release (revisions.h)
  std::string Inferred;     // what was inferred, for a theme without velum.yaml; else empty

  // The theme's name: `name` lower-cased, else the last element of a download
  // address on the default Git host, lower-cased, else empty.
  std::string Name() const;
  // The variant names, one each.
  std::vector<std::string> AvailableVariants() const;
};

// A manifest with every field at its default (config holds the stylesheet
// preference).
Manifest DefaultManifest();

// The theme's folder in the cache, named after the theme and its current
// variant ("_" for none): where it is downloaded to and installed from.
std::string ThemeCacheDir(const Manifest& manifest);

}  // namespace velum
