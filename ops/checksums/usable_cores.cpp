/*
 * Piece-hash threads are the usable cores, less one for a whole-input hash when there is more than
 * one core.
 */
#include "ops/checksums/usable_cores.h"

namespace tavrin {

std::size_t PieceHashThreads(bool wholeBeside) {
    const std::size_t cores = UsableCores();
    return wholeBeside && cores > 1 ? cores - 1 : cores;
}

}  // namespace tavrin
