// Solving for lost blocks: the square system that ties the lost blocks to
// the recovery blocks chosen, inverted by row operations through the region
// arithmetic; and the bounds that keep a stranger's set (many tiny blocks,
// all lost) from costing more memory or time than the rebuild it serves.
// Internal to the recovery code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ops/recovery/galois16.h"

namespace tavrin {

// What a rebuild solves for and computes.
struct SolveShape {
    std::size_t lost = 0;     // unknowns: lost blocks, and recovery blocks used
    std::size_t present = 0;  // blocks found, sources beside the recovery blocks
    std::size_t outputs = 0;  // blocks computed
    std::size_t blockSize = 0;
    std::size_t memoryBudget = 0;
};

// The memory the inversion holds: lost x 2 lost elements.
std::size_t SolveMemory(std::size_t lost);

// Why a rebuild of that shape is refused, in a sentence; empty when it is
// not. Refused: an inversion that needs more than half the memory budget,
// and one (with the making of the outputs' factors) that would cost far
// more than the computation of the blocks themselves and more than about a
// second, which only sets of very many very small blocks ask for.
std::string SolveRefusal(const SolveShape& shape);

// The inverse of the n x n matrix whose elements entry(row, column) gives,
// by Gauss-Jordan elimination on whole rows through the region arithmetic,
// on two threads for large ones, in SolveMemory(n) bytes; none when the
// matrix has none. The result is row-major, rows of n elements.
std::optional<std::vector<galois16::Element>> InvertMatrix(
    std::size_t n, const std::function<galois16::Element(std::size_t, std::size_t)>& entry);

// out[k] ^= factor * row[k] for k < count: MultiplyAddRegion on elements.
void MultiplyAddElements(galois16::Element factor, const galois16::Element* row,
                         galois16::Element* out, std::size_t count);

}  // namespace tavrin
