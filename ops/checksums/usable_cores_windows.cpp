// The processors in this process's affinity mask (of its processor group).
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <bitset>
#include <thread>

#include "ops/checksums/usable_cores.h"

namespace tavrin {

std::size_t UsableCores() {
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) != 0 && process != 0) {
        return std::bitset<sizeof(DWORD_PTR) * 8>(process).count();
    }
    const unsigned all = std::thread::hardware_concurrency();
    return all > 0 ? all : 1;
}

}  // namespace tavrin
