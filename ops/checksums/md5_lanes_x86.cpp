// Whether an x86-64 CPU can run the eight-lane MD5, asked of the CPU once.
#include "ops/checksums/md5_lanes.h"

namespace tavrin::md5_lanes {

bool CpuHasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

}  // namespace tavrin::md5_lanes
