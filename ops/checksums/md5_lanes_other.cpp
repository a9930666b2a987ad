// Processors without AVX2: MD5s one after another.
#include "ops/checksums/md5_lanes.h"

namespace tavrin::md5_lanes {

bool CpuHasAvx2() {
    return false;
}

void Md5OfEightAvx2(const std::uint8_t* const*, std::size_t, const std::uint32_t*, std::uint8_t*) {}

}  // namespace tavrin::md5_lanes
