// The carry-less multiplication path of CRC-32: 64 bytes a step folded
// forward with PCLMULQDQ, the last 16 bytes and the tail through the
// tables. Internal to crc32.cpp and its per-processor files.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tavrin::crc32_folding {

// x^n modulo the polynomial for the four distances folded over: the low
// and high halves of 16 bytes moved 64 bytes on, and 16 bytes on.
struct Constants {
    std::uint64_t low64, high64, low16, high16;
};

bool CpuHasFolding();
// crc as Crc32Update takes it; size at least 64. Compiled with -mpclmul.
std::uint32_t Crc32UpdateFolding(std::uint32_t crc, const std::uint8_t* data, std::size_t size,
                                 const Constants& constants);

}  // namespace tavrin::crc32_folding
