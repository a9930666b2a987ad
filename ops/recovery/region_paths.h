// The region paths, each in a file of its own compiled for its instruction
// set, so that the rest of the program runs on any x86-64. Internal.
#pragma once

#include "ops/recovery/region_multiply.h"

namespace tavrin::galois16 {

void MultiplyAddRegionPortable(const RegionFactor& factor, const std::uint8_t* source,
                               std::uint8_t* destination, std::size_t size);
void MultiplyAddRegionSsse3(const RegionFactor& factor, const std::uint8_t* source,
                            std::uint8_t* destination, std::size_t size);
void MultiplyAddRegionAvx2(const RegionFactor& factor, const std::uint8_t* source,
                           std::uint8_t* destination, std::size_t size);

// Whether the CPU can run the vector paths (each processor family's file).
bool CpuHasSsse3();
bool CpuHasAvx2();

}  // namespace tavrin::galois16
