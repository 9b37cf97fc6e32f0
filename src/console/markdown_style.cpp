/*
 * Holds the two built-in palettes and the means to stack their entries. FindMarkdownStyle picks a
 * palette, and the renderer joins its SGR texts with JoinStyles as elements nest.
 */
#include "console/markdown_style.h"

namespace velum {

namespace {

// Light text on a dark background; 256-colour palette entries.
const MarkdownStyle kDark = {
    .text = "38;5;252",
    .heading1 = "1;38;5;228;48;5;63",
    .heading = "1;38;5;39",
    .emph = "3",
    .strong = "1",
    .strike = "9",
    .code = "38;5;203;48;5;236",
    .codeBlock = "38;5;180",
    .quote = "38;5;243",
    .linkText = "1;38;5;35",
    .url = "4;38;5;30",
    .image = "38;5;212",
    .bullet = "38;5;245",
    .taskDone = "38;5;35",
    .taskOpen = "38;5;245",
    .rule = "38;5;240",
    .tableBorder = "38;5;240",
    .tableHeader = "1",
    .term = "1;38;5;117",
    .html = "38;5;243",
};

// Dark text on a light background.
const MarkdownStyle kLight = {
    .text = "38;5;234",
    .heading1 = "1;38;5;228;48;5;63",
    .heading = "1;38;5;27",
    .emph = "3",
    .strong = "1",
    .strike = "9",
    .code = "38;5;203;48;5;254",
    .codeBlock = "38;5;94",
    .quote = "38;5;246",
    .linkText = "1;38;5;29",
    .url = "4;38;5;30",
    .image = "38;5;205",
    .bullet = "38;5;242",
    .taskDone = "38;5;28",
    .taskOpen = "38;5;242",
    .rule = "38;5;249",
    .tableBorder = "38;5;249",
    .tableHeader = "1",
    .term = "1;38;5;25",
    .html = "38;5;246",
};

}  // namespace

// The pointer refers to a static constant, so the caller must not free it. Names are compared
// exactly: "Dark" gives nullptr.
const MarkdownStyle* FindMarkdownStyle(std::string_view name) {
  if (name == "dark") return &kDark;
  if (name == "light") return &kLight;
  return nullptr;
}

// The inner text comes last so that it wins where both set the same attribute. The empty checks
// avoid a stray ";", since a terminal reads a missing parameter as 0, a full reset.
std::string JoinStyles(const std::string& outer, const std::string& inner) {
  if (outer.empty()) return inner;
  if (inner.empty()) return outer;
  return outer + ";" + inner;
}

}  // namespace velum
