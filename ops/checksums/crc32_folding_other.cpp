// Processors without carry-less multiplication: the tables only.
#include "ops/checksums/crc32_folding.h"

namespace tavrin::crc32_folding {

bool CpuHasFolding() {
    return false;
}

std::uint32_t Crc32UpdateFolding(std::uint32_t crc, const std::uint8_t*, std::size_t,
                                 const Constants&) {
    return crc;
}

}  // namespace tavrin::crc32_folding
