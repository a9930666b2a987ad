// Hands over from `tavrin` to the window program, which lives beside it in
// the build tree and in libexec/tavrin once installed.
#pragma once

namespace tavrin {

// Replaces this process with the window program; returns an exit status
// only when that program cannot be started, after saying why: 2 when there
// is no display, 1 when the program cannot be run.
int RunWindowProgram(char** argv);

}  // namespace tavrin
