// Reading a theme's layout from its file tree when it ships no velum.yaml:
// which folder becomes the profile's chrome folder, which file is its
// user.js, and which folders are variants.
#pragma once

#include <string>
#include <vector>

#include "base/error.h"
#include "theme/manifest.h"

namespace velum {

// A folder that holds a userChrome.css.
struct ChromeFolder {
  std::string folder;                  // relative to the theme root, "" for the root itself
  std::string userChrome;              // the file's name as spelled there
  std::string userContent;             // userContent.css as spelled there, or empty
  std::vector<std::string> rootFiles;  // files at the theme root its stylesheets import
};

struct ThemeLayout {
  // The chrome root, when one folder wins; empty `variants` then.
  ChromeFolder chrome;
  // Several folders at the same depth, none named "chrome": the theme's
  // variants (in byte order of their paths); see InferredVariantNames.
  std::vector<ChromeFolder> variants;
  std::string userJS;  // relative path of the theme's user.js, or empty
};

// Looks for folders holding a userChrome.css (any letter case), ignoring
// paths with a component beginning with "." and submodule folders. The
// shallowest wins; a folder named "chrome" wins a tie; otherwise the tied
// folders are variants. `display` names the theme in the error.
Result<ThemeLayout> InferLayout(const std::string& root, const std::string& display);

// The manifest text for the layout: the chrome folder is mirrored into the
// profile's chrome folder.
std::string InferredManifestText(const std::string& root, const ThemeLayout& layout,
                                 const std::string& name, const std::string& download);

// The names of the layout's variants, in its order: their folders' own names
// when these differ from each other, else their paths ("themes/dark").
std::vector<std::string> InferredVariantNames(const ThemeLayout& layout);

// One line saying what the inference chose.
std::string DescribeLayout(const ThemeLayout& layout);

// The manifest of a theme at `root` without velum.yaml, read from its
// inferred text; `Inferred` says what was chosen. `address` is where the
// theme came from (its name is taken from it).
Result<Manifest> InferredManifest(const std::string& root, const std::string& address);

// The theme's name from its address or folder: the last path element without
// a final ".git".
std::string NameFromAddress(const std::string& address);

}  // namespace velum
