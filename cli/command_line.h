// The program's second face: the window's three operations run from a shell,
// with the window's checks, texts and guarantees, and no window toolkit.
#pragma once

#include <optional>

namespace tavrin {

// Exit statuses of the command line.
inline constexpr int kExitDone = 0;
inline constexpr int kExitFileError = 1;      // what the window shows in its error box
inline constexpr int kExitWrongInput = 2;     // a notice, or wrong usage
inline constexpr int kExitInterrupted = 130;  // Ctrl+C: 128 + SIGINT, as shells report it

// Runs the command the arguments name and returns its exit status; nothing
// when there are no arguments, and the window should open instead.
// Standard output carries only the paths of the files written, one a line;
// notices, errors, usage and the progress line go to standard error.
std::optional<int> RunCommandLine(int argc, char** argv);

}  // namespace tavrin
