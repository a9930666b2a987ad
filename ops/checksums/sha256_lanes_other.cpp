// Processors without the x86 lanes: SHA-256s one after another.
#include "ops/checksums/sha256_lanes.h"

namespace tavrin::sha256_lanes {

bool CpuHasAvx2() {
    return false;
}

bool CpuHasAvx512() {
    return false;
}

// Unknown here: the system's library knows, and one stream is all there is.
bool CpuHasSha() {
    return false;
}

void CompressEightAvx2(std::uint32_t* const*, const std::uint8_t* const*, std::size_t) {}

void CompressSixteenAvx512(std::uint32_t* const*, const std::uint8_t* const*, std::size_t) {}

}  // namespace tavrin::sha256_lanes
