// Processors without the x86 vector paths: only the portable one.
#include "ops/recovery/region_paths.h"

namespace tavrin::galois16 {

// Both checks return false, so RegionPathAvailable refuses the vector paths and FastestRegionPath
// settles on the portable one.
bool CpuHasSsse3() {
    return false;
}

bool CpuHasAvx2() {
    return false;
}

// FunctionOf names these functions, so they exist here; each gives the portable path's bytes.
void MultiplyAddRegionSsse3(const RegionFactor& factor, const std::uint8_t* source,
                            std::uint8_t* destination, std::size_t size) {
    MultiplyAddRegionPortable(factor, source, destination, size);
}

void MultiplyAddRegionAvx2(const RegionFactor& factor, const std::uint8_t* source,
                           std::uint8_t* destination, std::size_t size) {
    MultiplyAddRegionPortable(factor, source, destination, size);
}

}  // namespace tavrin::galois16
