// Turns the inline nodes of a parsed Markdown block into a styled run.
#pragma once

#include <string>

#include "console/markdown_style.h"
#include "console/markdown_wrap.h"

struct cmark_node;

namespace velum {

// The inline content of a block node (paragraph, heading, table cell) in
// `style` (SGR parameters added to the base colour).
// A node's literal text ("" for none).
std::string literalOf(cmark_node* node);
// Whether the node's type is the one named (extension nodes have no enum value).
bool isTypeNamed(cmark_node* node, const char* name);

InlineRun BuildInlineRun(cmark_node* block, const MarkdownStyle& palette, const std::string& style);

// The plain text of a node's inline content (text and code literals).
std::string InlinePlainText(cmark_node* node);

// Gives every piece of a run `style` underneath its own.
InlineRun RestyleRun(const InlineRun& run, const std::string& style);

}  // namespace velum
