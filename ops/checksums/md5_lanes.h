// The MD5s of many buffers of one length, as the blocks of a recovery set
// are: eight at a time in the lanes of AVX2 registers where the CPU has
// them (a single MD5 cannot be sped up that way, each step needing the last),
// one after another through Md5 elsewhere.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ops/checksums/md5.h"

namespace tavrin {

// digests[i] = MD5 of buffers[i][0 .. size), for i < count.
void Md5OfEach(const std::uint8_t* const* buffers, std::size_t count, std::size_t size,
               Md5Digest* digests);

// The same one buffer at a time, for comparison.
void Md5OfEachInTurn(const std::uint8_t* const* buffers, std::size_t count, std::size_t size,
                     Md5Digest* digests);

// Whether Md5OfEach runs eight at a time on this CPU.
bool Md5LanesAvailable();

namespace md5_lanes {

// What the AVX2 file needs from the rest: MD5's 64 additive constants.
const std::uint32_t* AdditiveConstants();
// Eight buffers (some may repeat) of one length; their digests one after
// another, 16 bytes each. Compiled for AVX2.
void Md5OfEightAvx2(const std::uint8_t* const* buffers, std::size_t size,
                    const std::uint32_t* constants, std::uint8_t* digests);
bool CpuHasAvx2();

}  // namespace md5_lanes

}  // namespace tavrin
