#include "console/markdown_wrap.h"

#include <algorithm>

#include "base/text.h"
#include "console/markdown_style.h"

namespace velum {

namespace {

// A word: the pieces between two break opportunities, and whether a space
// stood before it (in which style).
struct Word {
  StyledLine parts;
  size_t width = 0;
  bool spaceBefore = false;
  std::string spaceStyle;
  bool hardBreakBefore = false;
};

void appendTo(StyledLine& line, std::string_view text, const std::string& style) {
  if (text.empty()) return;
  if (!line.empty() && line.back().style == style) {
    line.back().text.append(text);
  } else {
    line.push_back({std::string(text), style});
  }
}

bool isBreakingSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Splits a run into words. A hard break is carried by the word after it (an
// empty word when nothing follows).
std::vector<Word> splitWords(const InlineRun& run) {
  std::vector<Word> words;
  Word current;
  bool pendingSpace = false;
  std::string pendingStyle;
  bool pendingBreak = false;
  auto flush = [&] {
    if (current.parts.empty()) return;
    current.spaceBefore = pendingSpace && !pendingBreak;
    current.spaceStyle = pendingStyle;
    current.hardBreakBefore = pendingBreak;
    current.width = LineWidth(current.parts);
    words.push_back(std::move(current));
    current = Word{};
    pendingSpace = false;
    pendingBreak = false;
  };
  auto space = [&](const std::string& style) {
    flush();
    if (!pendingSpace) pendingStyle = style;
    pendingSpace = true;
  };
  for (const InlinePiece& piece : run) {
    switch (piece.kind) {
      case InlinePiece::Kind::SoftBreak: space(""); break;
      case InlinePiece::Kind::HardBreak:
        flush();
        pendingBreak = true;
        pendingSpace = false;
        break;
      case InlinePiece::Kind::Text: {
        size_t start = 0;
        for (size_t i = 0; i <= piece.text.size(); ++i) {
          if (i == piece.text.size() || isBreakingSpace(piece.text[i])) {
            appendTo(current.parts, std::string_view(piece.text).substr(start, i - start),
                     piece.style);
            if (i < piece.text.size()) space(piece.style);
            start = i + 1;
          }
        }
        break;
      }
    }
  }
  flush();
  if (pendingBreak) {
    Word empty;
    empty.hardBreakBefore = true;
    words.push_back(std::move(empty));
  }
  return words;
}

// Appends a word to the last line, cutting it where it overflows.
void placeCut(std::vector<StyledLine>& lines, size_t& lineWidth, const StyledLine& parts,
              size_t width) {
  for (const StyledText& part : parts) {
    size_t i = 0;
    while (i < part.text.size()) {
      auto [rune, n] = DecodeRune(part.text, i);
      if (n == 0) n = 1;
      std::string_view ch = std::string_view(part.text).substr(i, n);
      size_t w = DisplayWidth(ch);
      if (w > 0 && lineWidth + w > width && lineWidth > 0) {
        lines.emplace_back();
        lineWidth = 0;
      }
      appendTo(lines.back(), ch, part.style);
      lineWidth += w;
      i += n;
    }
  }
}

}  // namespace

size_t LineWidth(const StyledLine& line) {
  size_t width = 0;
  for (const StyledText& part : line) width += DisplayWidth(part.text);
  return width;
}

size_t RunWidth(const InlineRun& run) {
  size_t width = 0;
  bool first = true;
  for (const Word& word : splitWords(run)) {
    if (!first && (word.spaceBefore || word.hardBreakBefore)) ++width;
    width += word.width;
    first = false;
  }
  return width;
}

size_t LongestWordWidth(const InlineRun& run) {
  size_t widest = 0;
  for (const Word& word : splitWords(run)) widest = std::max(widest, word.width);
  return widest;
}

std::vector<StyledLine> WrapRun(const InlineRun& run, size_t width) {
  if (width == 0) width = 1;
  std::vector<StyledLine> lines;
  size_t lineWidth = 0;
  for (const Word& word : splitWords(run)) {
    if (lines.empty() || word.hardBreakBefore) {
      lines.emplace_back();
      lineWidth = 0;
    } else if (lineWidth > 0) {
      if (lineWidth + 1 + word.width <= width) {
        if (word.spaceBefore) {
          appendTo(lines.back(), " ", word.spaceStyle);
          ++lineWidth;
        }
      } else {
        lines.emplace_back();
        lineWidth = 0;
      }
    }
    placeCut(lines, lineWidth, word.parts, width);
  }
  return lines;
}

std::vector<StyledLine> CutText(std::string_view text, const std::string& style, size_t width) {
  if (width == 0) width = 1;
  std::vector<StyledLine> lines(1);
  size_t lineWidth = 0;
  placeCut(lines, lineWidth, {{std::string(text), style}}, width);
  return lines;
}

std::string ExpandTabs(std::string_view text) {
  std::string out;
  size_t column = 0;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '\t') {
      size_t spaces = 4 - column % 4;
      out.append(spaces, ' ');
      column += spaces;
      ++i;
      continue;
    }
    auto [rune, n] = DecodeRune(text, i);
    if (n == 0) n = 1;
    std::string_view ch = text.substr(i, n);
    column += DisplayWidth(ch);
    out.append(ch);
    i += n;
  }
  return out;
}

std::string PaintLine(const StyledLine& line, const std::string& base) {
  std::string out = "\x1b[0;" + base + "m";
  std::string current;
  for (const StyledText& part : line) {
    if (part.text.empty()) continue;
    if (part.style != current) {
      out += "\x1b[0;" + JoinStyles(base, part.style) + "m";
      current = part.style;
    }
    out += part.text;
  }
  out += "\x1b[0m";
  return out;
}

}  // namespace velum
