// Whether standard output is a terminal, and how wide it is.
#pragma once

namespace velum {

bool StdoutIsTerminal();

// The terminal's width in columns; 80 when it cannot be had.
int TerminalColumns();

}  // namespace velum
