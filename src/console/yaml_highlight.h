// Syntax highlighting of YAML for terminals with 24-bit colour.
#pragma once

#include <string>

namespace velum {

// Colours a YAML text for the terminal with 24-bit colour sequences
// (ESC "[38;2;R;G;Bm"), in the colours of the "pygments" style: comments
// italic #3D7B7B, keys and tags bold #008000, quoted strings and block
// scalars #BA2121 (escapes bold #AA5D1F), numbers #666666, booleans and
// null bold #008000, anchors and aliases #19177C, document markers bold
// #0000FF, directives #9C6500; punctuation and other text stay plain.
//
// Highlighting only adds escape sequences: with them removed, the result is
// the input with its control characters made visible (VisibleText), whatever
// the input (invalid YAML included). No sequence spans a line break.
std::string HighlightYAML(const std::string& yaml);

}  // namespace velum
