// Markdown for the terminal: CommonMark with the GitHub extensions (tables,
// strike-through, autolinks, task lists) and definition lists, written as
// text with ANSI colours and word-wrapped at 80 columns.
#pragma once

#include <string>

#include "base/error.h"

namespace velum {

// The width, in display columns, that rendered lines never exceed (unless
// list and quote nesting leaves less than a few columns for the text).
inline constexpr size_t kMarkdownWidth = 80;

// Renders Markdown in one of the built-in styles, "dark" or "light" (for
// dark and light terminal backgrounds); any other style is an error.
//
// The result begins with an empty line and ends with a line break; blocks are
// separated by empty lines, and every non-empty line starts with an SGR
// sequence, then a left margin of two spaces. A document without visible
// content renders as the empty text.
Result<std::string> RenderMarkdown(const std::string& markdown, const std::string& style);

}  // namespace velum
