// Whether standard output is a terminal, and how wide and tall it is.
#pragma once

namespace velum {

bool StdoutIsTerminal();

// Whether standard output is a console that would show escape sequences as
// text (an old Windows console): velum's text reaches it without them, and
// the prompts, which draw with them, take their defaults. False elsewhere.
bool StdoutIsPlainConsole();

// The terminal's width in columns; 80 when it cannot be had.
int TerminalColumns();
// The terminal's height in rows; 24 when it cannot be had.
int TerminalRows();

}  // namespace velum
