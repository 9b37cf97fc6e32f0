#include "console/markdown.h"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm-extension_api.h>
#include <cmark-gfm.h>

#include <memory>

#include "base/text.h"
#include "console/markdown_blocks.h"
#include "console/markdown_style.h"

namespace velum {

namespace {

constexpr const char* kExtensions[] = {"table", "strikethrough", "autolink", "tasklist"};

struct DocumentFree {
  void operator()(cmark_node* node) const { cmark_node_free(node); }
};
struct ParserFree {
  void operator()(cmark_parser* parser) const { cmark_parser_free(parser); }
};

Result<std::unique_ptr<cmark_node, DocumentFree>> parse(const std::string& markdown) {
  cmark_gfm_core_extensions_ensure_registered();
  std::unique_ptr<cmark_parser, ParserFree> parser(cmark_parser_new(CMARK_OPT_VALIDATE_UTF8));
  if (!parser) return Errorf("couldn't start the Markdown parser");
  for (const char* name : kExtensions) {
    cmark_syntax_extension* extension = cmark_find_syntax_extension(name);
    if (!extension) return Errorf("the Markdown extension %q is missing", name);
    cmark_parser_attach_syntax_extension(parser.get(), extension);
  }
  cmark_parser_feed(parser.get(), markdown.data(), markdown.size());
  std::unique_ptr<cmark_node, DocumentFree> document(cmark_parser_finish(parser.get()));
  if (!document) return Errorf("couldn't parse the Markdown text");
  return document;
}

}  // namespace

Result<std::string> RenderMarkdown(const std::string& markdown, const std::string& style) {
  const MarkdownStyle* palette = FindMarkdownStyle(style);
  if (!palette) return Errorf("unknown Markdown style %q", style);
  auto document = parse(markdown);
  if (!document.ok()) return document.error();

  BlockRenderer renderer{*palette, {}, {}, 0};
  RenderBlocks(renderer, document->get(), false);
  if (renderer.lines.empty()) return std::string();
  return "\n" + Join(renderer.lines, "\n") + "\n";
}

}  // namespace velum
