// How many processors this process may run on: all of the machine's, or
// those it was confined to (taskset, a container's CPU set, an affinity
// mask). The threads that hash independent pieces are as many.
#pragma once

#include <cstddef>

namespace tavrin {

// At least 1.
std::size_t UsableCores();

// The threads to hash independent pieces on: every usable core, less one
// when a hash of the whole input runs beside them on a core of its own.
std::size_t PieceHashThreads(bool wholeBeside);

}  // namespace tavrin
