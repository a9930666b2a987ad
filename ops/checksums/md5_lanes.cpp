#include "ops/checksums/md5_lanes.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tavrin {
namespace md5_lanes {

const std::uint32_t* AdditiveConstants() {
    // The integer part of 2^32 |sin(i + 1)|, i from 0 to 63; long double
    // keeps the digits below the point exact enough for the floor.
    static const std::array<std::uint32_t, 64> constants = [] {
        std::array<std::uint32_t, 64> k{};
        for (int i = 0; i < 64; ++i) {
            k[i] = static_cast<std::uint32_t>(
                std::floor(std::fabs(std::sin(static_cast<long double>(i + 1))) * 4294967296.0L));
        }
        return k;
    }();
    return constants.data();
}

}  // namespace md5_lanes

void Md5OfEachInTurn(const std::uint8_t* const* buffers, std::size_t count, std::size_t size,
                     Md5Digest* digests) {
    Md5 md5;
    for (std::size_t i = 0; i < count; ++i) {
        md5.Update(buffers[i], size);
        digests[i] = md5.Finish();
    }
}

bool Md5LanesAvailable() {
    return md5_lanes::CpuHasAvx2();
}

void Md5OfEach(const std::uint8_t* const* buffers, std::size_t count, std::size_t size,
               Md5Digest* digests) {
    // Fewer than 3 buffers run no faster in lanes than one after another.
    if (!Md5LanesAvailable() || count < 3) {
        Md5OfEachInTurn(buffers, count, size, digests);
        return;
    }
    const std::uint32_t* constants = md5_lanes::AdditiveConstants();
    for (std::size_t first = 0; first < count; first += 8) {
        const std::size_t n = count - first < 8 ? count - first : 8;
        if (n < 3) {
            Md5OfEachInTurn(buffers + first, n, size, digests + first);
            break;
        }
        // Lanes without a buffer of their own hash the first one again.
        const std::uint8_t* lanes[8];
        std::uint8_t results[8 * 16];
        for (std::size_t lane = 0; lane < 8; ++lane) {
            lanes[lane] = buffers[first + (lane < n ? lane : 0)];
        }
        md5_lanes::Md5OfEightAvx2(lanes, size, constants, results);
        for (std::size_t lane = 0; lane < n; ++lane) {
            std::copy(results + 16 * lane, results + 16 * lane + 16, digests[first + lane].begin());
        }
    }
}

}  // namespace tavrin
