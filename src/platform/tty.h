// Whether standard output is a terminal, and how wide and tall it is.
#pragma once

namespace velum {

bool StdoutIsTerminal();

// The terminal's width in columns; 80 when it cannot be had.
int TerminalColumns();
// The terminal's height in rows; 24 when it cannot be had.
int TerminalRows();

}  // namespace velum
