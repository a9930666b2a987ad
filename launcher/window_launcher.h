// Hands over from `tavrin` to the window program, which lives beside it in
// the build tree (and on Windows once installed) and in libexec/tavrin once
// installed on Linux.
#pragma once

namespace tavrin {

// Starts the window program with the given arguments (UTF-8, argv[0]
// first, ending in a null pointer). On Linux this process becomes the window
// program; on Windows it is started beside this one, which returns 0. An
// exit status comes back only when it cannot be started, after saying why:
// 2 when there is no display, 1 when the program cannot be run.
int RunWindowProgram(char** argv);

}  // namespace tavrin
