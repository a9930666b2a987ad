// What an x86-64 CPU has for SHA-256 in lanes, asked of the CPU once.
#include "ops/checksums/sha256_lanes.h"

namespace tavrin::sha256_lanes {

bool CpuHasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

bool CpuHasAvx512() {
    // Byte shuffles (BW) for the big-endian words; both also mean the system
    // saves the registers.
    static const bool has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
    return has;
}

bool CpuHasSha() {
    static const bool has = __builtin_cpu_supports("sha");
    return has;
}

}  // namespace tavrin::sha256_lanes
