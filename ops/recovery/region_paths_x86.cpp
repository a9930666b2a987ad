// Which vector paths an x86-64 CPU can run, asked of the CPU once.
#include "ops/recovery/region_paths.h"

namespace tavrin::galois16 {

bool CpuHasSsse3() {
    static const bool has = __builtin_cpu_supports("ssse3");
    return has;
}

bool CpuHasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

}  // namespace tavrin::galois16
