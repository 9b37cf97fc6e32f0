// Styled text for the terminal Markdown renderer: runs of inline pieces,
// word wrapping by display columns, and painting lines with SGR sequences.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velum {

// A piece of text in one style (SGR parameters, empty for the base colour).
struct StyledText {
  std::string text;
  std::string style;
};

// One output line before painting.
using StyledLine = std::vector<StyledText>;

// The inline content of a block: texts and the two kinds of line break.
struct InlinePiece {
  enum class Kind { Text, SoftBreak, HardBreak };
  Kind kind = Kind::Text;
  std::string text;
  std::string style;
};
using InlineRun = std::vector<InlinePiece>;

// Display width of a styled line (wide characters two, combining marks zero).
size_t LineWidth(const StyledLine& line);

// Width of a run laid out on one line (soft breaks as spaces, runs of
// spaces as one, no leading or trailing spaces).
size_t RunWidth(const InlineRun& run);

// Width of the widest word of a run (the narrowest it wraps without cuts).
size_t LongestWordWidth(const InlineRun& run);

// Lays a run out in lines of at most `width` columns, breaking at spaces and
// soft breaks (runs of spaces collapse to one) and always at hard breaks. A
// word longer than a line is cut at the column limit.
std::vector<StyledLine> WrapRun(const InlineRun& run, size_t width);

// Cuts a text into lines of at most `width` columns without looking for
// spaces (for code, where every space counts).
std::vector<StyledLine> CutText(std::string_view text, const std::string& style, size_t width);

// Replaces tabs by spaces up to the next multiple of four columns.
std::string ExpandTabs(std::string_view text);

// Turns a styled line into terminal text. The line starts with the SGR
// sequence of `base` (so that leading spaces survive trimming), every change
// of style resets and sets the full style, and the line ends with a reset.
std::string PaintLine(const StyledLine& line, const std::string& base);

}  // namespace velum
