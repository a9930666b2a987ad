// Whether an x86-64 CPU can fold with carry-less multiplication, asked once.
#include "ops/checksums/crc32_folding.h"

namespace tavrin::crc32_folding {

bool CpuHasFolding() {
    static const bool has = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
    return has;
}

}  // namespace tavrin::crc32_folding
