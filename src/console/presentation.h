// How a theme presents itself while it is installed: the banner with its
// name, version, author and description; its manifest source; and its
// closing message. Everything goes to standard output.
#pragma once

#include <string>

#include "base/error.h"

namespace velum {

// The manifest fields that the banner shows.
struct ThemeIntro {
  std::string name;         // the theme's name
  std::string tag;          // the version tag, shown when it reads like v1.2
  std::string author;       // the author; may be empty
  std::string downloadAt;   // the download address, which may name the owner
  std::string description;  // Markdown
};

// Writes the banner at an indentation of two spaces per level: an empty
// line; "Installing NAME", then the tag when it is a "v" followed by digits
// and dots, then "by AUTHOR" (the author, or else the owner from a
// scheme://host/owner/repository address on the Git host of gitHostBase);
// then, when there is a description, its rendering (dark style) with every
// non-blank line behind a blue bar, between empty lines. The texts are
// written as they are: a "%" is an ordinary character, markup tags in them
// are converted. Writes debug lines about the address, the bar and the
// rendered lines.
void intro(const ThemeIntro& theme, int level, const std::string& gitHostBase);

// Writes an empty line, "NAME's manifest" (italic, dim), the manifest text
// highlighted as YAML, and a line break.
void showSource(const std::string& name, const std::string& raw);

// Renders the closing message as Markdown in the style named by COLORSCHEME
// ("light" or "dark", exactly; anything else means "dark") and writes it,
// with a line break, unless it renders blank.
Status ShowMessage(const std::string& message);

}  // namespace velum
