// The one heavy operation of recovery data: adding a constant times a block
// to another block, word by word (little-endian 16-bit words). Vector paths
// for the CPUs that have them, chosen when the program runs, and a portable
// one that gives the same bytes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ops/recovery/galois16.h"

namespace tavrin::galois16 {

// A factor prepared for region work: its products with each value of each
// 4-bit part of a word, split into their low and high bytes, the form the
// vector paths look up sixteen at a time.
struct RegionFactor {
    alignas(16) std::uint8_t low[4][16];
    alignas(16) std::uint8_t high[4][16];
    Element factor = 0;
};

RegionFactor MakeRegionFactor(Element factor);

enum class RegionPath { Portable, Ssse3, Avx2 };

// Whether this CPU (and this build) has the path.
bool RegionPathAvailable(RegionPath path);
// The fastest path this CPU has; what MultiplyAddRegion uses.
RegionPath FastestRegionPath();

// destination ^= factor * source over size bytes (even).
void MultiplyAddRegion(const RegionFactor& factor, const std::uint8_t* source,
                       std::uint8_t* destination, std::size_t size);
// The same through a path of the caller's choice (one that is available).
void MultiplyAddRegion(RegionPath path, const RegionFactor& factor, const std::uint8_t* source,
                       std::uint8_t* destination, std::size_t size);

}  // namespace tavrin::galois16
