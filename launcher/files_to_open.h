// Tells files to open from a command: a file manager's "Open with" starts
// `tavrin FILE...`, and those files go to the window.
#pragma once

namespace tavrin {

// True when no argument begins with "-", the first is not a command's name
// and at least one names something that exists. The window leaves out those
// that name no file (one may have gone since the file manager listed it);
// anything else is the command line's to run or to refuse. A file named
// like a command is opened by a path (./split).
bool AreFilesToOpen(int argc, const char* const* argv);

}  // namespace tavrin
