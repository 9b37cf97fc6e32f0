// The colour palettes of the terminal Markdown renderer: one for dark and one
// for light terminal backgrounds.
#pragma once

#include <string>
#include <string_view>

namespace velum {

// SGR parameter texts (without ESC "[" and "m") for each element of a
// rendered document. An empty text means the document's base colour alone.
struct MarkdownStyle {
  std::string text;         // the document's base colour, under everything
  std::string heading1;     // the first-level heading band
  std::string heading;      // other headings, with their "##" marks
  std::string emph;         // *emphasis*
  std::string strong;       // **strong**
  std::string strike;       // ~~struck~~
  std::string code;         // `inline code`
  std::string codeBlock;    // fenced and indented code
  std::string quote;        // the bar in front of block quotes
  std::string linkText;     // the text of a link
  std::string url;          // the address shown after a link's text
  std::string image;        // an image's description
  std::string bullet;       // list bullets and numbers
  std::string taskDone;     // the box of a completed task
  std::string taskOpen;     // the box of an open task
  std::string rule;         // thematic breaks
  std::string tableBorder;  // the lines between table cells
  std::string tableHeader;  // the header row of a table
  std::string term;         // the term of a definition
  std::string html;         // raw HTML blocks, shown as they are
};

// The built-in style of that name ("dark" or "light"), or nullptr.
const MarkdownStyle* FindMarkdownStyle(std::string_view name);

// Two SGR parameter texts joined into one (either may be empty).
std::string JoinStyles(const std::string& outer, const std::string& inner);

}  // namespace velum
