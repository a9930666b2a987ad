// What the command line needs to know about the terminal it runs in; each
// system's way is in terminal_<system>.cpp.
#pragma once

#include <cstdio>

namespace tavrin {

// True when the stream is a terminal (a console on Windows), so that a line
// redrawn in place is seen as such rather than piling up in a file or pipe.
bool IsTerminal(std::FILE* stream);

// The width of that terminal in columns; 0 when unknown.
int TerminalColumns(std::FILE* stream);

}  // namespace tavrin
