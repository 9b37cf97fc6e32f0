// Turns the inline nodes of a parsed Markdown block into a styled run.
#pragma once

#include <string>

#include "console/markdown_style.h"
#include "console/markdown_wrap.h"

struct cmark_node;

namespace velum {

// The inline content of a block node (paragraph, heading, table cell) in
// `style` (SGR parameters added to the base colour).
// Inline content nested deeper than this is shown as its plain text.
inline constexpr int kMaxInlineDepth = 32;

// A node's literal text ("" for none), its control characters made visible.
std::string literalOf(cmark_node* node);
// A link's or image's address ("" for none), made visible the same way.
std::string urlOf(cmark_node* node);
// Whether the node's type is the one named (extension nodes have no enum value).
bool isTypeNamed(cmark_node* node, const char* name);

InlineRun BuildInlineRun(cmark_node* block, const MarkdownStyle& palette, const std::string& style);

// The plain text of everything below a node (text and code literals), at any
// depth.
std::string InlinePlainText(cmark_node* node);

// Gives every piece of a run `style` underneath its own.
InlineRun RestyleRun(const InlineRun& run, const std::string& style);

}  // namespace velum
