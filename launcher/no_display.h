// What is said when the window has no display to open on, by `tavrin` when
// none is set and by the window program when the one set cannot be reached
// or refuses it: one line pointing at the commands, which need none.
#pragma once

namespace tavrin {

inline constexpr const char* kNoDisplayLine =
    "tavrin: no display to open the window on; see tavrin --help for the commands\n";

// A notice's status: nothing was done, and the commands still can be.
inline constexpr int kNoDisplayStatus = 2;

}  // namespace tavrin
